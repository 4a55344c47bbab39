#pragma once

#include "dialogrun.h"
#include "keyboardrule.h"
#include "register.h"
#include "reportbook.h"
#include "reportshow.h"

#include <QColor>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>

class CommandBar;
class CompanyPick;
class DataGrid;
class DateField;
class LinesScreen;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordSetModel;
class SaveProgress;
class Workstation;

// The window of the deposit register: the list of contracts, the entry
// boxes with their three "F1" buttons, the browse bar and the edit bar in
// one place. It maps keys and buttons to Register, paints its mode (with
// the focus highlight of edit mode) and opens the lines screen and the
// company pick. A fixed-size dialog, left only through its close command.
class RegisterScreen : public QDialog
{
    Q_OBJECT
public:
    static inline const QColor kFocusColour{0x80, 0xFF, 0x80};
    static inline const QColor kOpenColour{0xFF, 0xFF, 0xFF};
    static constexpr int kWidth = 825;
    static constexpr int kHeight = 733;
    static constexpr int kHighlightMs = 100;

    RegisterScreen(Workstation &workstation, LinesScreen &lines, QWidget *parent = nullptr);
    ~RegisterScreen() override;

    // Opens the register on its first row and runs it until it is closed.
    void run();
    // Brings the register up with the row of this ID current and the list
    // focused (the deposit search hands a found deposit over this way):
    // while the register runs it moves there, else it opens on that row.
    void showRow(int id);

    // The company pick behind the contractor's "F1".
    void setCompanyPick(CompanyPick *pick) { m_companyPick = pick; }
    // What "F9 جستجو" opens (the deposit search).
    void setSearch(std::function<void()> search) { m_search = std::move(search); }
    // Ctrl+H: the change history of the current contract row (table, ID).
    void setHistory(std::function<void(const QString &, int)> history) { m_history = std::move(history); }
    void setDialogRun(DialogRun run) { m_run = std::move(run); }
    void setPreviewRun(ReportShow::PreviewRun run) { m_show.setPreviewRun(std::move(run)); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }

    Register &reg() { return m_register; }
    bool isRunning() const { return m_running; }
    QComboBox *budgetKindBox() const { return m_budgetKind; }
    QLineEdit *contractBox() const { return m_contract; }
    DateField *dateField() const { return m_date; }
    QLineEdit *dateBox() const;
    QLineEdit *subjectBox() const { return m_subject; }
    QLineEdit *companyBox() const { return m_company; }
    QLineEdit *depositTotalBox() const { return m_depositTotal; }
    QLineEdit *refundTotalBox() const { return m_refundTotal; }
    QLineEdit *descriptionBox() const { return m_description; }
    QPushButton *companyButton() const { return m_companyButton; }
    QPushButton *depositLinesButton() const { return m_depositButton; }
    QPushButton *refundLinesButton() const { return m_refundButton; }
    DataGrid *grid() const { return m_grid; }
    CommandBar *bar() const { return m_bar; }
    SaveProgress *saveProgress() const { return m_progress; }
    // The entry boxes in their Enter order.
    QList<QWidget *> entryBoxes() const;

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runOn(std::optional<int> id);
    QWidget *buildEntry();
    void paintMode();
    void highlightFocus();
    void showCurrent();
    void refreshGrid();
    Status takeBoxes();
    void newRow();
    void editRow();
    void save();
    void cancel();
    void removeRow();
    void print();
    void search();
    void pickCompany();
    void openLines(LineKind kind);
    void leave();
    void applyKeyboardRule();
    void report(const Status &status);
    QLineEdit *boxOf(QWidget *entry) const;

    Workstation &m_ws;
    LinesScreen &m_lines;
    Register m_register;
    ReportBook m_book;
    ReportShow m_show;
    DialogRun m_run = execDialog();
    KeyboardRule m_keyboard;
    CompanyPick *m_companyPick = nullptr;
    std::function<void()> m_search;
    std::function<void(const QString &, int)> m_history;
    bool m_running = false;
    QTimer m_highlight;

    QComboBox *m_budgetKind;
    QLineEdit *m_contract;
    DateField *m_date;
    QLineEdit *m_subject;
    QLineEdit *m_company;
    QLineEdit *m_depositTotal;
    QLineEdit *m_refundTotal;
    QLineEdit *m_description;
    QPushButton *m_companyButton;
    QPushButton *m_depositButton;
    QPushButton *m_refundButton;
    RecordSetModel *m_model;
    DataGrid *m_grid;
    CommandBar *m_bar;
    SaveProgress *m_progress;
};
