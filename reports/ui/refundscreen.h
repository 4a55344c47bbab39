#pragma once

#include "refundrequest.h"

#include <QDialog>

class QTimer;

#include <functional>

class ExportPathBox;
class FileOpener;
class KeyboardRule;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class RefundGridModel;
class ReportBook;
class ReportPreview;
class Workstation;

// The refund request dialog: report kind and path, budget kind, letter
// number and date, the selection grid with its filter boxes, the chosen
// list with the add button. A thin window over RefundRequest.
class RefundScreen : public QDialog
{
    Q_OBJECT
public:
    // How a prepared preview is shown: exec() on the desktop; tests replace it.
    using PreviewRun = std::function<void(ReportPreview &)>;

    RefundScreen(Workstation &ws, ReportBook &book, FileOpener &opener, KeyboardRule &keyboard,
                 QWidget *parent = nullptr);
    ~RefundScreen() override;

    void setPreviewRun(PreviewRun run) { m_previewRun = std::move(run); }

    RefundRequest &logic() { return m_logic; }
    ExportPathBox *pathBox() const { return m_path; }
    QComboBox *budgetKindBox() const { return m_budgetKind; }
    QLineEdit *letterNumberBox() const { return m_letterNumber; }
    QLineEdit *letterDateBox() const { return m_letterDate; }
    QTableView *grid() const { return m_grid; }
    RefundGridModel *gridModel() const { return m_model; }
    QLineEdit *amountFilter() const { return m_amountFilter; }
    QLineEdit *creditNumberFilter() const { return m_creditFilter; }
    QLineEdit *depositorFilter() const { return m_depositorFilter; }
    QListWidget *chosenList() const { return m_chosen; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    // Makes the letter or the file; the dialog stays open.
    void accept() override;
    void reject() override;
    void addChosen();

protected:
    void showEvent(QShowEvent *event) override;
    // Enter belongs to the boxes (they move on); only the focused accept button takes it.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void applyFilters();

    Workstation &m_ws;
    ReportBook &m_book;
    KeyboardRule &m_keyboard;
    RefundRequest m_logic;
    PreviewRun m_previewRun;
    ExportPathBox *m_path = nullptr;
    QComboBox *m_budgetKind = nullptr;
    QLineEdit *m_letterNumber = nullptr;
    QLineEdit *m_letterDate = nullptr;
    RefundGridModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_amountFilter = nullptr;
    QLineEdit *m_creditFilter = nullptr;
    QLineEdit *m_depositorFilter = nullptr;
    QListWidget *m_chosen = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
    // Holds the request for this workstation while the screen is open.
    QTimer *m_hold = nullptr;
};
