#pragma once
#include "depositsearch.h"
#include "keyboardrule.h"
#include "modalrun.h"
#include "reportbook.h"
#include <QDialog>
#include <functional>

class CompanyPick;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RecordSetModel;
class ReportPreview;
class Workstation;

// The window of the deposit search: the criteria panel, the grid and the
// four buttons over a DepositSearch, which it keeps for the whole run so
// that the criteria survive closing and reopening. A found deposit is
// handed over by openDepositRequested(); the owner brings the register up.
class SearchScreen : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 560;

    explicit SearchScreen(Workstation &workstation, QWidget *parent = nullptr);
    ~SearchScreen() override;

    DepositSearch &search() { return m_search; }

    // Reads the tables, re-applies the criteria and runs the screen until it is left.
    void run();

    void setModalRun(ModalRun run) { m_run = std::move(run); }
    using PreviewRun = std::function<void(ReportPreview &)>;
    void setPreviewRun(PreviewRun run) { m_previewRun = std::move(run); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }
    // The pick behind "F1" of the company criterion (opened with caller 2).
    void setCompanyPick(CompanyPick *pick) { m_companyPick = pick; }

    // The inputs' colour while their criterion is ticked and while it is not.
    QColor openColour() const;
    QColor closedColour() const;

    QCheckBox *kindTick() const { return m_kindTick; }
    QCheckBox *contractTick() const { return m_contractTick; }
    QCheckBox *companyTick() const { return m_companyTick; }
    QCheckBox *depositTick() const { return m_depositTick; }
    QCheckBox *refundTick() const { return m_refundTick; }
    QCheckBox *dateTick() const { return m_dateTick; }
    QComboBox *kindBox() const { return m_kind; }
    QLineEdit *contractBox() const { return m_contract; }
    QLineEdit *companyBox() const { return m_company; }
    QPushButton *pickButton() const { return m_pick; }
    QLineEdit *fromBox() const { return m_from; }
    QLineEdit *toBox() const { return m_to; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *showFormButton() const { return m_showForm; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Made when the screen is first opened.
    DataGrid *grid() const { return m_grid; }

Q_SIGNALS:
    // Bring the register up on the deposit of this ID; -1: no row was visible,
    // bring it up where it was.
    void openDepositRequested(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildGrid();
    void showCriteria();
    void paintColours();
    void report(const Status &status);
    void refreshGrid();
    void ticked(QCheckBox *box, bool on);
    void pickCompany();
    void print();
    void showForm();
    void rebuild();

    Workstation &m_ws;
    DepositSearch m_search;
    ReportBook m_book;
    ModalRun m_run = execModal();
    PreviewRun m_previewRun;
    KeyboardRule m_keyboard;
    CompanyPick *m_companyPick = nullptr;
    bool m_showing = false;

    QCheckBox *m_kindTick;
    QCheckBox *m_contractTick;
    QCheckBox *m_companyTick;
    QCheckBox *m_depositTick;
    QCheckBox *m_refundTick;
    QCheckBox *m_dateTick;
    QComboBox *m_kind;
    QLineEdit *m_contract;
    QLineEdit *m_company;
    QPushButton *m_pick;
    QLineEdit *m_depositAmount;
    QLineEdit *m_refundAmount;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QPushButton *m_print;
    QPushButton *m_showForm;
    QPushButton *m_searchButton;
    QPushButton *m_cancel;
    QVBoxLayout *m_gridSlot;
    RecordSetModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};
