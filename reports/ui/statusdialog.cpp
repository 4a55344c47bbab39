/*
 * Builds and drives the contract or company status dialog: one text box, a pick button, and accept
 * and cancel buttons. run() applies the keyboard rule, opens the report and hands the dialog to
 * the modal runner. print() passes the box's text to the report and shows the laid-out pages. F1
 * in the box and the pick button both go to pick(), which fills the box from the contract or
 * company pick according to the report's kind. Only reject() sets m_leaving, which closeEvent
 * needs before it lets the window close.
 */
#include "statusdialog.h"

#include "companypick.h"
#include "contractpick.h"
#include "messages.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "statustexts.h"
#include "workstation.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace StatusTexts;

StatusDialog::StatusDialog(Workstation &workstation, StatusReport::Kind kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ws(workstation),
      m_report(workstation, kind),
      m_reportShow(workstation.messages(), this)
{
    // The kind picks the caption and the label here, and later decides which pick pick() uses.
    const bool contract = kind == StatusReport::Kind::Contract;
    setWindowTitle(contract ? kContractCaption : kCompanyCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(kWidth, kHeight);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto *prompt = new QLabel(kPrompt, this);
    m_box = new QLineEdit(this);
    m_box->setLayoutDirection(Qt::RightToLeft);
    // This filter turns F1 in the box into pick(); see eventFilter.
    m_box->installEventFilter(this);
    m_pick = new QPushButton(kPick, this);
    // With auto-default off on pick and cancel, Enter in the box always goes to accept, even after
    // those buttons had focus.
    m_pick->setAutoDefault(false);
    m_accept = new QPushButton(kAccept, this);
    m_accept->setDefault(true);
    m_cancel = new QPushButton(kCancel, this);
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0);
    grid->addWidget(prompt, 0, 1, 1, 3);
    grid->addWidget(new QLabel(contract ? kContractLabel : kCompanyLabel, this), 1, 0, 1, 2);
    grid->addWidget(m_box, 1, 2);
    grid->addWidget(m_pick, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 4);

    connect(m_pick, &QPushButton::clicked, this, &StatusDialog::pick);
    connect(m_accept, &QPushButton::clicked, this, &StatusDialog::print);
    connect(m_cancel, &QPushButton::clicked, this, &StatusDialog::reject);
}

StatusDialog::~StatusDialog() = default;

void StatusDialog::run()
{
    m_keyboard.apply(m_ws.organisation().value(QStringLiteral("system")).toString());
    // When the report fails to open, the error is shown and the dialog never appears.
    if (Status st = m_report.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    // Cleared for each showing, because a previous reject() left it set and closeEvent would
    // otherwise let the title-bar close through.
    m_leaving = false;
    m_box->setFocus();
    m_run(*this);
}

void StatusDialog::pick()
{
    if (m_report.kind() == StatusReport::Kind::Contract) {
        // With no pick set, F1 and the pick button do nothing, and focus stays where it was.
        if (!m_contractPick)
            return;
        // When the pick returns nothing, the box keeps its text.
        if (const auto choice = m_contractPick->pick(ContractPick::Caller::ContractStatus))
            m_box->setText(choice->contract);
    } else {
        if (!m_companyPick)
            return;
        if (const auto choice = m_companyPick->pick(CompanyPick::Caller::CompanyStatus))
            m_box->setText(choice->name);
    }
    m_box->setFocus();
}

void StatusDialog::print()
{
    // The report takes the text before the empty check, so it also holds an emptied box's text.
    m_report.setText(m_box->text());
    if (m_box->text().isEmpty()) {
        m_ws.messages().inform(m_report.emptyMessage());
        return;
    }
    ReportPages pages;
    const Status laidOut = m_report.layout(m_book, &pages);
    m_reportShow.show(laidOut, pages);
    m_box->setFocus();
}

void StatusDialog::reject()
{
    // Set before the report is closed and the dialog ends, so that closeEvent accepts a close from
    // here on.
    m_leaving = true;
    m_report.close();
    QDialog::reject();
}

// Only the cancel button (or Esc) leaves.
void StatusDialog::closeEvent(QCloseEvent *event)
{
    if (!m_leaving)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool StatusDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only F1 in the box is taken. Returning true keeps the key from reaching the line edit.
    if (watched == m_box && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1) {
        pick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
