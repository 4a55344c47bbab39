#pragma once

#include "keyboardrule.h"
#include "modalrun.h"
#include "picklist.h"

#include <QDialog>
#include <QVariant>

#include <memory>
#include <optional>

class DataGrid;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RecordSetModel;
class Workstation;

// What the three pick dialogs share: the grid on top, the coloured panel
// with the code and name filter boxes, accept and cancel. Each opening
// reads the table afresh with empty boxes; accepting delivers the current
// row's code and name (empty when no row is visible); closing clears the
// filter and closes the table.
class PickDialog : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kAccept = QStringLiteral("قبول &Enter");
    static inline const QString kCancel = QStringLiteral("انصراف &Esc");
    static inline const QColor kPanelColour{0xCA, 0xDF, 0xF7};

    struct Captions
    {
        QString title;
        QString codeColumn;
        QString nameColumn;
        QString codeFilter;
        QString nameFilter;
    };

    PickDialog(Workstation &workstation, PickList::Definition definition, Captions captions,
               QWidget *parent = nullptr);
    ~PickDialog() override;

    void setModalRun(ModalRun run) { m_run = std::move(run); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }

    // Made when the dialog is first opened.
    PickList *list() const { return m_list.get(); }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *codeBox() const { return m_codeBox; }
    QLineEdit *nameBox() const { return m_nameBox; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

protected:
    struct Values
    {
        QVariant code;
        QVariant name;
    };

    // Opens, runs the dialog modally and returns what was accepted; nullopt when cancelled.
    std::optional<Values> runPick();
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // Reads the table again with the filter in force.
    void reread();
    Workstation &workstation() const { return m_ws; }

    static std::optional<int> toCode(const QVariant &value);

private:
    bool openList();
    void closeList();
    void criteriaChanged();
    void applyKeyboardRule();
    bool eventFilter(QObject *watched, QEvent *event) override;

    Workstation &m_ws;
    PickList::Definition m_def;
    Captions m_captions;
    std::unique_ptr<PickList> m_list;
    RecordSetModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QLineEdit *m_codeBox;
    QLineEdit *m_nameBox;
    QPushButton *m_accept;
    QPushButton *m_cancel;
    QHBoxLayout *m_buttons;
    QVBoxLayout *m_gridSlot;
    ModalRun m_run = execModal();
    KeyboardRule m_keyboard;
    std::optional<Values> m_chosen;
};
