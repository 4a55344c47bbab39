#pragma once

#include "codelist.h"
#include "keyboardrule.h"
#include "modalrun.h"
#include "reportbook.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class CommandBar;
class DataGrid;
class ListModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ReportPreview;
class SaveProgress;
class Workstation;

// The window of a code list (companies or deposit types): banner, the two
// data boxes, the grid, the command bar and save bar in one place, the
// filter panel of search mode and the order menu. It maps keys and buttons
// to the CodeList and paints its mode.
class ListScreen : public QDialog
{
    Q_OBJECT
public:
    static inline const QColor kLockedBox{0xF2, 0xF0, 0xE3};
    static inline const QColor kOpenBox{0xFF, 0xFF, 0xFF};
    static inline const QColor kSelectedCell{0x80, 0xFF, 0x80};
    static inline const QColor kButtonUnderPointer{0xFB, 0xF0, 0x9D};

    ListScreen(Workstation &workstation, std::unique_ptr<CodeList> list, QWidget *parent = nullptr);
    ~ListScreen() override;

    CodeList &list() const { return *m_list; }

    // Opens the list in browse mode and runs the screen until it is left.
    // A list that cannot be read is reported and the screen stays closed.
    void run();
    void setModalRun(ModalRun run) { m_run = std::move(run); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }
    // How the print preview is run once it holds the pages: on the desktop
    // modally; tests look at it and return.
    using PreviewRun = std::function<void(ReportPreview &)>;
    void setPreviewRun(PreviewRun run) { m_previewRun = std::move(run); }

    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *titleBox() const { return m_title; }
    QLineEdit *codeFilterBox() const { return m_codeFilter; }
    QLineEdit *titleFilterBox() const { return m_titleFilter; }
    QGroupBox *filterPanel() const { return m_filterPanel; }
    CommandBar *bar() const { return m_bar; }
    // Made when the list is first opened.
    DataGrid *grid() const { return m_grid; }
    QLabel *countLabel() const { return m_count; }
    SaveProgress *saveProgress() const { return m_progress; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *addBox(QWidget *parent);
    void buildGrid();
    void paintMode();
    void paintBox(QLineEdit *box, bool open);
    void showRow();
    void showCount();
    void refreshGrid();
    void newRow();
    void editRow();
    void search();
    void save();
    void cancel();
    void removeRow();
    void print();
    void leave();
    void criteriaChanged();
    void applyKeyboardRule();
    void report(const Status &status);

    Workstation &m_ws;
    std::unique_ptr<CodeList> m_list;
    ModalRun m_run = execModal();
    PreviewRun m_previewRun;
    KeyboardRule m_keyboard;
    ReportBook m_book; // the list's template, kept for the whole run
    QLineEdit *m_code;
    QLineEdit *m_title;
    QLineEdit *m_codeFilter;
    QLineEdit *m_titleFilter;
    QGroupBox *m_filterPanel;
    QVBoxLayout *m_gridSlot;
    QLabel *m_count = nullptr;
    CommandBar *m_bar;
    SaveProgress *m_progress;
    ListModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};
