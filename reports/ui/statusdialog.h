#pragma once
#include "keyboardrule.h"
#include "modalrun.h"
#include "reportbook.h"
#include "reportshow.h"
#include "statusreport.h"
#include <QDialog>
#include <functional>

class CompanyPick;
class ContractPick;
class QLineEdit;
class QPushButton;
class ReportPreview;
class Workstation;

// The contract status and company status dialogs: one box, its pick
// behind "F1", and the accept button that previews the report of what
// the box holds. The dialog stays open after printing and the box keeps
// its text from one showing to the next.
class StatusDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 150;

    StatusDialog(Workstation &workstation, StatusReport::Kind kind, QWidget *parent = nullptr);
    ~StatusDialog() override;

    StatusReport &report() { return m_report; }

    // Opens the profile row and runs the dialog until it is cancelled.
    void run();

    void setModalRun(ModalRun run) { m_run = std::move(run); }
    using PreviewRun = ReportShow::PreviewRun;
    void setPreviewRun(PreviewRun run) { m_reportShow.setPreviewRun(std::move(run)); }
    void setKeyboardRule(KeyboardRule rule) { m_keyboard = std::move(rule); }
    // The pick behind "F1": the contract pick for the contract dialog,
    // the company pick for the company dialog.
    void setContractPick(ContractPick *pick) { m_contractPick = pick; }
    void setCompanyPick(CompanyPick *pick) { m_companyPick = pick; }

    QLineEdit *box() const { return m_box; }
    QPushButton *pickButton() const { return m_pick; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void pick();
    void print();

    Workstation &m_ws;
    StatusReport m_report;
    ReportBook m_book;
    ModalRun m_run = execModal();
    ReportShow m_reportShow;
    KeyboardRule m_keyboard;
    ContractPick *m_contractPick = nullptr;
    CompanyPick *m_companyPick = nullptr;
    bool m_leaving = false;

    QLineEdit *m_box;
    QPushButton *m_pick;
    QPushButton *m_accept;
    QPushButton *m_cancel;
};
