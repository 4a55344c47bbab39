/*
 * Runs the receipt announcement dialog over the ReceiptAnnouncement object held in m_logic, which
 * does the work while this window only gathers input. Each time the dialog is shown, showEvent
 * applies the organisation's keyboard rule and opens the logic. accept packs the report kind,
 * path, budget kind and period into a Request, and only a ShowLetter answer leads on to a letter
 * preview built through ReportService. reject closes the logic before the dialog closes. Enter is
 * held back from the dialog's default-button handling unless the accept button has focus, so it
 * moves through the boxes instead.
 */
#include "receiptscreen.h"

#include "clock.h"
#include "datebox.h"
#include "exportpathbox.h"
#include "fieldlookup.h"
#include "keyboardrule.h"
#include "messages.h"
#include "persiancalendar.h"
#include "receipttexts.h"
#include "reportpreview.h"
#include "reportservice.h"
#include "workstation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

// With CustomizeWindowHint and only WindowTitleHint the window keeps its title bar but shows no
// close button, so the dialog ends through cancel or Esc, which both reach reject. The preview run
// defaults to a modal exec() until setPreviewRun replaces it.
ReceiptScreen::ReceiptScreen(Workstation &ws, ReportBook &book, FileOpener &opener, KeyboardRule &keyboard,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ws(ws), m_book(book), m_keyboard(keyboard), m_logic(ws, opener),
      m_previewRun([](ReportPreview &preview) { preview.exec(); })
{
    build();
}

ReceiptScreen::~ReceiptScreen() = default;

void ReceiptScreen::build()
{
    setWindowTitle(ReceiptTexts::kCaption);
    setLayoutDirection(Qt::RightToLeft);

    auto *prompt = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    prompt->addWidget(icon);
    prompt->addWidget(new QLabel(ReceiptTexts::kPrompt, this), 1);

    m_path = new ExportPathBox(m_ws.messages(), this);

    // Editable, but NoInsert keeps typed text out of the list; accept reads currentText(), so a
    // typed kind is passed on as it stands.
    m_budgetKind = new QComboBox(this);
    m_budgetKind->setEditable(true);
    m_budgetKind->setInsertPolicy(QComboBox::NoInsert);
    m_budgetKind->addItems({ReceiptTexts::kCapital, ReceiptTexts::kCurrent});
    // Index -1 plus an empty edit text means no budget kind is preselected.
    m_budgetKind->setCurrentIndex(-1);
    m_budgetKind->setEditText(QString());

    auto fiscalYear = [this] { return m_ws.fiscalYear(); };
    // Today's entry date from the clock, not the start-up stamp (whose
    // year is the fiscal year's): an empty box means today.
    auto today = [this] { return PersianCalendar::entryDate(m_ws.clock().today()); };
    // Both date boxes share the fiscal year and today callbacks, so they read the same period
    // rules.
    m_start = new DateBox(m_ws.messages(), fiscalYear, today, this);
    m_end = new DateBox(m_ws.messages(), fiscalYear, today, this);

    m_accept = new QPushButton(ReceiptTexts::kAccept, this);
    m_cancel = new QPushButton(ReceiptTexts::kCancel, this);
    // Enter in the boxes moves on; only the focused accept button takes it.
    m_accept->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    m_start->setNext(m_end);
    m_end->setNext(m_accept);
    connect(m_budgetKind->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_start->setFocus(); });
    connect(m_accept, &QPushButton::clicked, this, &ReceiptScreen::accept);
    connect(m_cancel, &QPushButton::clicked, this, &ReceiptScreen::reject);

    auto *form = new QFormLayout;
    form->addRow(ReceiptTexts::kBudgetKind, m_budgetKind);
    form->addRow(ReceiptTexts::kFrom, m_start);
    form->addRow(ReceiptTexts::kTo, m_end);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);

    auto *page = new QVBoxLayout(this);
    page->addLayout(prompt);
    page->addWidget(new QLabel(ReceiptTexts::kReportKind, this));
    page->addWidget(m_path);
    page->addLayout(form);
    page->addLayout(buttons);
    // Fixed at the laid-out size hint, so the user cannot resize the dialog.
    setFixedSize(sizeHint());
}

void ReceiptScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_keyboard.apply(m_ws.organisation().keyboardRule());
    // A failed open is only reported; the dialog stays up and focus still goes to the budget kind
    // box.
    if (Status st = m_logic.open(); !st.ok())
        m_ws.messages().error(st.message());
    m_budgetKind->setFocus();
}

void ReceiptScreen::accept()
{
    ReceiptAnnouncement::Request request;
    // Any kind other than Spreadsheet is treated as Paper.
    request.kind = m_path->kind() == ExportPathBox::Kind::Spreadsheet ? ReceiptAnnouncement::Kind::Spreadsheet
                                                                       : ReceiptAnnouncement::Kind::Paper;
    request.path = m_path->path();
    request.budgetKind = m_budgetKind->currentText();
    request.start = m_start->text();
    request.end = m_end->text();
    // Every outcome other than ShowLetter ends here. QDialog::accept is never called, so the
    // dialog stays open either way.
    if (m_logic.accept(request) != ReceiptAnnouncement::Outcome::ShowLetter)
        return;
    ReportService reports(m_book, m_ws.messages(), this);
    std::unique_ptr<ReportPreview> preview;
    const Status st = reports.prepare(ReceiptAnnouncement::kTemplate, m_logic.rows(), fieldsOf(m_ws.organisation()),
                                      m_logic.placeholders(), &preview);
    // A preparation fault goes to failed(), and no preview is shown.
    if (!st.ok()) {
        m_ws.messages().failed(st);
        return;
    }
    m_previewRun(*preview);
}

void ReceiptScreen::reject()
{
    // The logic is closed first, so it is already shut when the base class closes the window.
    m_logic.close();
    QDialog::reject();
}

void ReceiptScreen::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter that reaches the dialog from anywhere but the accept button is eaten. This keeps
    // QDialog's default-button handling from accepting while the user is still in a box. Other
    // keys, Esc among them, pass on to the base class.
    if (enter && focusWidget() != m_accept) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
