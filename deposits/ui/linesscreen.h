#pragma once

#include "depositlines.h"
#include "dialogrun.h"
#include "keyboardrule.h"
#include "reportbook.h"
#include "reportshow.h"

#include <QColor>
#include <QDialog>

#include <functional>

class BankPanel;
class CommandBar;
class DataGrid;
class DateField;
class LinesModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QShortcut;
class QVBoxLayout;
class SaveProgress;
class Workstation;

// The window of a contract's deposit or refund lines: the title line, the
// entry boxes, the list of lines, the total box, the command and save bars
// and the bank panel. It maps keys, buttons and the popup menu to
// DepositLines and paints its mode. The register opens it modally.
class LinesScreen : public QDialog
{
    Q_OBJECT
public:
    static inline const QColor kLockedBox{0xF2, 0xF0, 0xE3};
    static inline const QColor kOpenBox{0xFF, 0xFF, 0xFF};
    static inline const QColor kSelectedRow{0x80, 0xFF, 0x80};
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 560;

    explicit LinesScreen(Workstation &workstation, QWidget *parent = nullptr);
    ~LinesScreen() override;

    // Opens the contract's lines of the kind and runs the window until it
    // is left. writeTotal puts the total into the register's pending row.
    // Lines that cannot be read are reported and the window does not open.
    void run(LineKind kind, const ContractKey &key, DepositLines::TotalWriter writeTotal);

    void setDialogRun(DialogRun run) { m_run = std::move(run); }
    void setPreviewRun(ReportShow::PreviewRun run) { m_show.setPreviewRun(std::move(run)); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }
    // Ctrl+H: the change history of the current line (table, ID).
    void setHistory(std::function<void(const QString &, int)> history) { m_history = std::move(history); }

    DepositLines &lines() { return m_lines; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *amountLabel() const { return m_amountLabel; }
    DateField *dateField() const { return m_date; }
    QLineEdit *dateBox() const;
    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *amountBox() const { return m_amount; }
    QLineEdit *creditNumberBox() const { return m_creditNumber; }
    QLineEdit *creditRowBox() const { return m_creditRow; }
    QLineEdit *creditYearBox() const { return m_creditYear; }
    QLineEdit *documentBox() const { return m_document; }
    QLineEdit *totalBox() const { return m_total; }
    // Made at each opening (the amount column follows the kind).
    DataGrid *grid() const { return m_grid; }
    CommandBar *bar() const { return m_bar; }
    BankPanel *bankPanel() const { return m_panel; }
    QMenu *popupMenu() const { return m_popup; }
    SaveProgress *saveProgress() const { return m_progress; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QString &, int)> m_history;
    void buildGrid();
    void buildPopup();
    QList<QWidget *> entryBoxes() const;
    void paintMode();
    void showRow();
    void showTotal();
    void refreshGrid();
    LineEntry typedEntry() const;
    void newLine();
    void editLine();
    void save();
    void cancel();
    void removeLine();
    void print();
    void refundSheet();
    void orderBy(const QString &field);
    void leave();
    void applyKeyboardRule();
    void report(const Status &status);
    void finishSave(const DepositLines::SaveResult &r);

    Workstation &m_ws;
    DepositLines m_lines;
    ReportBook m_book;
    ReportShow m_show;
    DialogRun m_run = execDialog();
    KeyboardRule m_keyboard;

    QLabel *m_title;
    QLabel *m_amountLabel;
    DateField *m_date;
    QComboBox *m_kind;
    QLineEdit *m_amount;
    QLineEdit *m_creditNumber;
    QLineEdit *m_creditRow;
    QLineEdit *m_creditYear;
    QLineEdit *m_document;
    QLineEdit *m_total;
    QVBoxLayout *m_gridSlot;
    LinesModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    CommandBar *m_bar;
    QShortcut *m_resave;
    BankPanel *m_panel;
    QMenu *m_popup;
    SaveProgress *m_progress;
};
