/*
 * Runs the refund request dialog over the RefundRequest held in m_logic. The filter boxes feed
 * setFilters, the grid shows the request's rows through RefundGridModel, the add button turns
 * ticked lines into the chosen list, and accept makes the letter or the file. Each time the dialog
 * is shown it opens the logic, which can refuse when the request is held elsewhere. While the
 * request is held, a timer keeps renewing the hold. After every call that may change the logic's
 * rows, the model is reset so the grid recounts its lines. reject stops the timer and closes the
 * logic.
 */
#include "refundscreen.h"

#include "amountlook.h"
#include "exportpathbox.h"
#include "fieldlookup.h"
#include "keyboardrule.h"
#include "messages.h"
#include "refundgridmodel.h"
#include "refundtexts.h"
#include "reportpreview.h"
#include "reportservice.h"
#include "workstation.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
// Grid column widths in pixels, by model column.
constexpr int kWidths[RefundGridModel::ColumnCount] = {32, 184, 93, 125};
} // namespace

// As in the receipt dialog, the title-only window flags hide the close button, and the preview
// defaults to a modal exec().
RefundScreen::RefundScreen(Workstation &ws, ReportBook &book, FileOpener &opener, KeyboardRule &keyboard,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_ws(ws), m_book(book), m_keyboard(keyboard), m_logic(ws, opener),
      m_previewRun([](ReportPreview &preview) { preview.exec(); })
{
    build();
}

RefundScreen::~RefundScreen() = default;

void RefundScreen::build()
{
    setWindowTitle(RefundTexts::kCaption);
    setLayoutDirection(Qt::RightToLeft);

    // Well inside the lease, so that only a workstation that ended lets the
    // request go to another. A database busy with another call is asked
    // again a moment later.
    m_hold = new QTimer(this);
    // The hold is renewed five times per lease. For example, a 60-second lease would give
    // 60*1000/5 = 12000 ms between renewals.
    m_hold->setInterval(RefundLock::kLeaseSeconds * 1000 / 5);
    connect(m_hold, &QTimer::timeout, this, [this] {
        // While the database is busy, one retry is made a second later. The renewal's result is
        // ignored either way, and the timer keeps firing on schedule.
        if (m_ws.db().isWaiting())
            QTimer::singleShot(1000, this, [this] { (void)m_logic.keepHeld(); });
        else
            (void)m_logic.keepHeld();
    });

    m_path = new ExportPathBox(m_ws.messages(), this);
    m_budgetKind = new QComboBox(this);
    m_budgetKind->setEditable(true);
    m_budgetKind->setInsertPolicy(QComboBox::NoInsert);
    m_budgetKind->addItems({RefundTexts::kCapital, RefundTexts::kCurrent});
    m_budgetKind->setCurrentIndex(-1);
    m_budgetKind->setEditText(QString());
    m_letterNumber = new QLineEdit(this);
    m_letterDate = new QLineEdit(this);
    // Letter number and date are typed left to right inside the right-to-left dialog.
    m_letterNumber->setLayoutDirection(Qt::LeftToRight);
    m_letterDate->setLayoutDirection(Qt::LeftToRight);

    // The first screenful shows at once; the other lines arrive while the user works.
    m_logic.setFirstRows(RowArrival::kFirstRows);
    m_model = new RefundGridModel(m_logic, m_ws.messages(), this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are 25 px high, and the row-number header is hidden, so the tick column sits at the
    // grid's right edge.
    m_grid->verticalHeader()->setDefaultSectionSize(25);
    m_grid->verticalHeader()->hide();
    // The amount column is widened where the font needs it for 18 digits.
    const int amountWidth = qMax(kWidths[RefundGridModel::Amount], AmountLook::columnWidth(*m_grid));
    // Each column gets a fixed width from kWidths; the amount column gets the wider of its table
    // width and the font-based width.
    for (int c = 0; c < RefundGridModel::ColumnCount; ++c)
        m_grid->setColumnWidth(c, c == RefundGridModel::Amount ? amountWidth : kWidths[c]);

    // Each filter box sits under the column it narrows.
    m_amountFilter = new QLineEdit(this);
    m_creditFilter = new QLineEdit(this);
    m_depositorFilter = new QLineEdit(this);
    // Watched for mouse presses; see eventFilter.
    m_depositorFilter->installEventFilter(this);
    auto *strip = new QHBoxLayout;
    // The boxes follow the grid's column order and use its widths, with no spacing between them.
    // The amount box uses amountWidth so it widens together with its column.
    strip->setSpacing(0);
    strip->addWidget(new QLabel(RefundTexts::kFilterStrip, this));
    strip->addSpacing(kWidths[RefundGridModel::Tick]);
    m_depositorFilter->setFixedWidth(kWidths[RefundGridModel::Depositor]);
    m_creditFilter->setFixedWidth(kWidths[RefundGridModel::CreditNumber]);
    m_amountFilter->setFixedWidth(amountWidth);
    strip->addWidget(m_depositorFilter);
    strip->addWidget(m_creditFilter);
    strip->addWidget(m_amountFilter);
    strip->addStretch();
    // textEdited fires only on user edits, so the clear() calls in showEvent do not start a filter
    // run. Edits to the letter boxes also re-run the filters.
    for (QLineEdit *box : {m_amountFilter, m_creditFilter, m_depositorFilter, m_letterNumber, m_letterDate})
        connect(box, &QLineEdit::textEdited, this, &RefundScreen::applyFilters);

    m_chosen = new QListWidget(this);
    m_add = new QPushButton(QStringLiteral("+"), this);
    m_accept = new QPushButton(RefundTexts::kAccept, this);
    m_cancel = new QPushButton(RefundTexts::kCancel, this);
    // Only the accept button is auto-default, which matches the Enter rule in keyPressEvent.
    m_add->setAutoDefault(false);
    m_accept->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, &RefundScreen::addChosen);
    connect(m_accept, &QPushButton::clicked, this, &RefundScreen::accept);
    connect(m_cancel, &QPushButton::clicked, this, &RefundScreen::reject);

    auto *form = new QFormLayout;
    form->addRow(RefundTexts::kReportKind, m_path);
    form->addRow(RefundTexts::kBudgetKind, m_budgetKind);
    auto *letter = new QHBoxLayout;
    letter->addWidget(new QLabel(RefundTexts::kLetterNumber, this));
    letter->addWidget(m_letterNumber);
    letter->addWidget(new QLabel(RefundTexts::kLetterDate, this));
    letter->addWidget(m_letterDate);
    auto *chosen = new QHBoxLayout;
    chosen->addWidget(new QLabel(RefundTexts::kChosenList, this));
    chosen->addWidget(m_chosen, 1);
    chosen->addWidget(m_add);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);

    auto *page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addLayout(letter);
    page->addWidget(m_grid, 1);
    page->addLayout(strip);
    page->addLayout(chosen);
    page->addLayout(buttons);
    // Fixed at 520 by 560 px, so the grid cannot be enlarged by resizing.
    setFixedSize(520, 560);
}

void RefundScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_keyboard.apply(m_ws.organisation().keyboardRule());
    // The grid is hidden while the model resets under it, and it is shown again once the reset is
    // done.
    m_grid->hide();
    m_amountFilter->clear();
    m_creditFilter->clear();
    m_depositorFilter->clear();
    // When open fails, the code below still runs: the model resets to zero lines because the rows
    // are not open, and the dialog then closes from the event queue.
    if (Status st = m_logic.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        // Held at another workstation (or the database refused): nothing to work on here.
        QMetaObject::invokeMethod(this, &RefundScreen::reject, Qt::QueuedConnection);
    } else {
        // Hold renewal starts only when the request was opened for this workstation.
        m_hold->start();
    }
    m_model->reset();
    m_grid->show();
    m_chosen->clear();
    m_letterNumber->clear();
    m_letterDate->clear();
    m_budgetKind->setFocus();
}

bool RefundScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the depositor filter applies the organisation's keyboard rule again. The event is
    // still passed on, so the click works as usual.
    if (watched == m_depositorFilter && event->type() == QEvent::MouseButtonPress)
        m_keyboard.apply(m_ws.organisation().keyboardRule());
    return QDialog::eventFilter(watched, event);
}

void RefundScreen::applyFilters()
{
    // The filters are passed in amount, credit number, depositor order. A refused filter is only
    // reported, and the grid is reset in any case.
    const Status st = m_logic.setFilters({m_amountFilter->text(), m_creditFilter->text(), m_depositorFilter->text()});
    if (!st.ok())
        m_ws.messages().inform(st.message());
    m_model->reset();
}

void RefundScreen::addChosen()
{
    QStringList names;
    const Status st = m_logic.addChosen(&names);
    // The chosen list is replaced with the names returned, whatever the status.
    m_chosen->clear();
    m_chosen->addItems(names);
    m_model->reset();
    // A refund the user declined records nothing and needs no error box.
    m_ws.messages().failed(st);
}

void RefundScreen::accept()
{
    RefundRequest::Request request;
    request.kind = m_path->kind() == ExportPathBox::Kind::Spreadsheet ? RefundRequest::Kind::Spreadsheet
                                                                       : RefundRequest::Kind::Paper;
    request.path = m_path->path();
    request.budgetKind = m_budgetKind->currentText();
    request.letterNumber = m_letterNumber->text();
    request.letterDate = m_letterDate->text();
    const RefundRequest::Outcome outcome = m_logic.accept(request);
    // Only ShowLetter leads to a preview. finishLetter runs after the preview, or after the
    // preparation fault, on both paths.
    if (outcome == RefundRequest::Outcome::ShowLetter) {
        ReportService reports(m_book, m_ws.messages(), this);
        std::unique_ptr<ReportPreview> preview;
        const Status st = reports.prepare(RefundRequest::kTemplate, m_logic.rows(), fieldsOf(m_ws.organisation()),
                                          m_logic.placeholders(), &preview);
        if (st.ok())
            m_previewRun(*preview);
        else
            m_ws.messages().failed(st);
        m_logic.finishLetter();
    }
    // The model is reset after every outcome, since accept may have changed the rows.
    m_model->reset();
}

void RefundScreen::reject()
{
    // The timer stops first, so no renewal fires after the logic is closed. The model then resets
    // to zero lines before the window closes.
    m_hold->stop();
    m_logic.close();
    m_model->reset();
    QDialog::reject();
}

void RefundScreen::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Same Enter rule as the receipt dialog: only a focused accept button receives it.
    if (enter && focusWidget() != m_accept) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
