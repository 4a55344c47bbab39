/*
 * Shows the deposit register as one fixed-size, right-to-left dialog with a contract list above
 * the entry boxes and a command bar. User actions are passed to Register, and the window is
 * repainted from its mode and pending row. In browse mode the grid drives the boxes through
 * rowChanged. In edit mode the grid is disabled, the boxes and the three pick buttons open up, and
 * a 100 ms timer highlights the focused box. Enter walks the boxes and saves from the last one.
 * Escape and the close box end up in cancel or leave, depending on the mode.
 */
#include "registerscreen.h"

#include "boxlook.h"

#include "amount.h"
#include "amountlook.h"
#include "clock.h"
#include "commandbar.h"
#include "companypick.h"
#include "datagrid.h"
#include "datebox.h"
#include "datefield.h"
#include "depositreports.h"
#include "linesscreen.h"
#include "messages.h"
#include "persiancalendar.h"
#include "recordsetmodel.h"
#include "registertexts.h"
#include "reportpages.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace RegisterTexts;

QLineEdit *lineBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The pick buttons never take focus, so Enter and Tab move only between the entry boxes. With
// autoDefault off, Enter in the dialog never clicks one of them.
QPushButton *pickButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(kPick, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setFixedWidth(36);
    return button;
}

} // namespace

// The flags ask for a title bar and clear the other default window hints.
RegisterScreen::RegisterScreen(Workstation &workstation, LinesScreen &lines, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ws(workstation),
      m_lines(lines), m_register(workstation), m_show(workstation.messages(), this)
{
    setWindowTitle(kHeading);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    auto *heading = new QLabel(kHeading, this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("background: #cadff7; color: navy; font-weight: bold; font-size: 14pt;"
                                          " padding: 6px;"));

    // Each column entry gives the record field, its caption and optionally an alignment and the
    // Amount display mode.
    m_model = new RecordSetModel(
        m_register.rows(),
        {{QStringLiteral("noe_seporde"), kBudgetKindColumn},
         {QStringLiteral("gharardad"), kContractColumn, Qt::AlignCenter},
         {QStringLiteral("t_gharardad"), kContractDateColumn, Qt::AlignCenter},
         {QStringLiteral("mozo_gharardad"), kSubjectColumn},
         {QStringLiteral("onvan_sherkat"), kCompanyColumn},
         {QStringLiteral("mablagh_seporde"), kDepositTotalColumn, Qt::AlignCenter, RecordSetModel::Display::Amount},
         {QStringLiteral("mablagh_esterdad"), kRefundTotalColumn, Qt::AlignCenter, RecordSetModel::Display::Amount},
         {QStringLiteral("tozihat"), kDescriptionColumn}},
        this);
    m_grid = new DataGrid(*m_model, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setWholeRowSelection(true);
    // The first screenful shows at once; the other contracts arrive while the user works.
    m_register.rows().setFirstRows(RowArrival::kFirstRows);
    connect(m_grid, &DataGrid::readFailed, this, [this](const QString &message) { m_ws.messages().error(message); });
    // Only browse mode follows the grid, so a row change can never overwrite values being typed in
    // edit mode.
    connect(m_grid, &DataGrid::rowChanged, this, [this] {
        if (m_register.mode() == Register::Mode::Browse)
            showCurrent();
    });

    m_bar = new CommandBar(this);
    m_bar->addBrowseButton(kPrint, QKeySequence(Qt::Key_F12), [this] { print(); });
    m_bar->addBrowseButton(kSearch, QKeySequence(Qt::Key_F9), [this] { search(); });
    m_bar->addBrowseButton(kEdit, QKeySequence(Qt::Key_F6), [this] { editRow(); });
    m_bar->addBrowseButton(kNew, QKeySequence(Qt::Key_F5), [this] { newRow(); });
    m_bar->addBrowseButton(kDelete, QKeySequence(Qt::Key_F7), [this] { removeRow(); });
    m_bar->addBrowseButton(kExit, QKeySequence(Qt::Key_Escape), [this] { leave(); });
    connect(m_bar, &CommandBar::saveRequested, this, &RegisterScreen::save);
    connect(m_bar, &CommandBar::cancelRequested, this, &RegisterScreen::cancel);

    m_progress = new SaveProgress(this);

    auto *root = new QVBoxLayout(this);
    root->addWidget(heading);
    root->addWidget(m_grid, 1);
    root->addWidget(buildEntry());
    root->addWidget(m_bar);

    auto *history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    history->setContext(Qt::WindowShortcut);
    connect(history, &QShortcut::activated, this, [this] {
        // The history is offered only in browse mode with a current row. It receives the table
        // name and that row's ID field as an int.
        if (m_history && m_register.mode() == Register::Mode::Browse && m_register.rows().hasCurrent())
            m_history(QStringLiteral("seporde"), m_register.rows().value(QStringLiteral("ID")).toInt());
    });

    // F1 acts as the "F1" button beside the box that has the focus.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] {
        // boxOf returns null when the focus is outside the entry boxes, and then no button is
        // clicked. The pick buttons are disabled outside edit mode, and click() does nothing on a
        // disabled button, so F1 only acts while editing.
        QLineEdit *box = boxOf(QApplication::focusWidget());
        if (box == m_company)
            m_companyButton->click();
        else if (box == m_depositTotal)
            m_depositButton->click();
        else if (box == m_refundTotal)
            m_refundButton->click();
    });

    // The timer runs only in edit mode (see paintMode). highlightFocus polls the focus on every
    // tick instead of watching focus events.
    m_highlight.setInterval(kHighlightMs);
    connect(&m_highlight, &QTimer::timeout, this, &RegisterScreen::highlightFocus);
    // Called last, after buildEntry has created every box and button that paintMode touches.
    paintMode();
}

RegisterScreen::~RegisterScreen() = default;

QWidget *RegisterScreen::buildEntry()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("entry"));
    m_budgetKind = new QComboBox(area);
    m_budgetKind->setObjectName(QStringLiteral("budgetKind"));
    // The box is editable so any budget kind can be typed. NoInsert keeps typed text out of the
    // item list, and index -1 starts it blank.
    m_budgetKind->setEditable(true);
    m_budgetKind->setInsertPolicy(QComboBox::NoInsert);
    m_budgetKind->addItems(kBudgetKinds);
    m_budgetKind->setCurrentIndex(-1);
    m_contract = lineBox("contract", area);
    // The date field receives the fiscal year and today's entry date from the workstation as
    // callbacks, so they are read when needed and not fixed at construction.
    m_date = new DateField(
        m_ws.messages(), [this] { return m_ws.fiscalYear(); },
        [this] { return PersianCalendar::entryDate(m_ws.clock().today()); }, area);
    m_date->setObjectName(QStringLiteral("contractDate"));
    m_subject = lineBox("subject", area);
    m_company = lineBox("company", area);
    m_depositTotal = lineBox("depositTotal", area);
    m_refundTotal = lineBox("refundTotal", area);
    m_description = lineBox("description", area);
    // The date box handles its own Enter through setNext, which is why it is left out of this
    // screen's event filter below.
    m_date->box()->setNext(m_subject);
    // The totals are never typed. They come from the lines screen through Register, and they show
    // left to right like other amounts.
    for (QLineEdit *total : {m_depositTotal, m_refundTotal}) {
        total->setReadOnly(true);
        total->setLayoutDirection(Qt::LeftToRight);
        total->setAlignment(Qt::AlignRight);
        AmountLook::fit(*total);
    }
    m_companyButton = pickButton("pickCompany", area);
    m_depositButton = pickButton("depositLines", area);
    m_refundButton = pickButton("refundLines", area);
    connect(m_companyButton, &QPushButton::clicked, this, &RegisterScreen::pickCompany);
    connect(m_depositButton, &QPushButton::clicked, this, [this] { openLines(LineKind::Deposit); });
    connect(m_refundButton, &QPushButton::clicked, this, [this] { openLines(LineKind::Refund); });

    auto *grid = new QGridLayout(area);
    const struct
    {
        QString caption;
        QWidget *box;
        QPushButton *button;
    } rows[] = {
        {kBudgetKindCaption, m_budgetKind, nullptr}, {kContractCaption, m_contract, nullptr},
        {kContractDateCaption, m_date, nullptr},     {kSubjectCaption, m_subject, nullptr},
        {kCompanyCaption, m_company, m_companyButton}, {kDepositTotalCaption, m_depositTotal, m_depositButton},
        {kRefundTotalCaption, m_refundTotal, m_refundButton}, {kDescriptionCaption, m_description, nullptr},
    };
    // The eight rows fill two column groups of three (caption, box, button). For example i = 5,
    // the deposit total, lands at row 5 % 4 = 1 and column (5 / 4) * 3 = 3, with its box at column
    // 4 and its button at column 5.
    for (int i = 0; i < 8; ++i) {
        const int row = i % 4;
        const int column = (i / 4) * 3;
        grid->addWidget(new QLabel(rows[i].caption, area), row, column);
        grid->addWidget(rows[i].box, row, column + 1);
        if (rows[i].button)
            grid->addWidget(rows[i].button, row, column + 2);
    }
    // Only the box columns 1 and 4 stretch. Captions and buttons keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);

    for (QWidget *box : entryBoxes()) {
        if (box != m_date)
            box->installEventFilter(this);
    }
    // Keys typed into an editable combo reach its inner line edit, so that edit needs the filter
    // as well.
    m_budgetKind->lineEdit()->installEventFilter(this);
    for (QLineEdit *box : {m_company, m_description})
        connect(box, &QLineEdit::textChanged, this, &RegisterScreen::applyKeyboardRule);
    return area;
}

QLineEdit *RegisterScreen::dateBox() const
{
    return m_date->box();
}

QList<QWidget *> RegisterScreen::entryBoxes() const
{
    return {m_budgetKind, m_contract, m_date, m_subject, m_company, m_depositTotal, m_refundTotal, m_description};
}

// The line edit an entry widget shows (a box, the budget kind's edit, the date box).
QLineEdit *RegisterScreen::boxOf(QWidget *entry) const
{
    if (!entry)
        return nullptr;
    // The combo and the date field are containers, so both the container and its inner edit map to
    // the same edit. Any other widget counts only if it is one of the entry boxes.
    if (entry == m_budgetKind || entry == m_budgetKind->lineEdit())
        return m_budgetKind->lineEdit();
    if (entry == m_date || entry == m_date->box())
        return m_date->box();
    auto *box = qobject_cast<QLineEdit *>(entry);
    return box && entryBoxes().contains(box) ? box : nullptr;
}

void RegisterScreen::run()
{
    runOn(std::nullopt);
}

void RegisterScreen::runOn(std::optional<int> id)
{
    // If the register cannot be opened, the error is shown and the dialog is never run.
    if (Status st = m_register.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    if (id)
        m_register.locate(*id);
    // m_running is true only while m_run blocks, and showRow uses it to choose between moving the
    // running register and opening it.
    m_running = true;
    refreshGrid();
    paintMode();
    m_grid->setFocus();
    m_run(*this);
    m_running = false;
    // After the dialog ends, the register is closed and the model reset, so the next run starts
    // from freshly read rows.
    m_highlight.stop();
    m_register.close();
    m_model->reset();
}

void RegisterScreen::showRow(int id)
{
    // When the register is not running, this call blocks until the user closes the register.
    if (!m_running) {
        runOn(id);
        return;
    }
    // In edit mode the row is not moved, so the pending edit stays put and the window is only
    // raised.
    if (m_register.mode() == Register::Mode::Browse) {
        // A row missing from the loaded list may have been added since the list was read. The list
        // is reread once and the lookup is tried again, and any reread error is reported.
        if (!m_register.locate(id)) {
            report(m_register.reread());
            m_register.locate(id);
        }
        refreshGrid();
    }
    raise();
    activateWindow();
    m_grid->setFocus();
}

void RegisterScreen::paintMode()
{
    const bool editing = m_register.mode() == Register::Mode::Edit;
    // Locked boxes take the palette's button colour, so browse mode reads as not editable.
    const QColor locked = QApplication::palette().color(QPalette::Active, QPalette::Button);
    for (QWidget *entry : entryBoxes()) {
        QLineEdit *box = boxOf(entry);
        const bool total = box == m_depositTotal || box == m_refundTotal;
        // The two total boxes stay read-only even while editing, because only the lines screen
        // changes them.
        box->setReadOnly(!editing || total);
        BoxLook::paint(box, editing ? kOpenColour : locked);
    }
    m_budgetKind->setEnabled(editing);
    m_date->calendarButton()->setEnabled(editing);
    for (QPushButton *b : {m_companyButton, m_depositButton, m_refundButton})
        b->setEnabled(editing);
    // Disabling the grid while editing means the current row, and so the pending row, cannot
    // change under the user.
    m_grid->setEnabled(!editing);
    m_bar->setEditing(editing);
    if (editing) {
        m_highlight.start();
    } else {
        m_highlight.stop();
    }
}

void RegisterScreen::highlightFocus()
{
    // Every box is repainted on each tick, so the highlight also leaves a box once the focus moves
    // elsewhere. When the focus is outside the boxes, all of them show the open colour.
    QLineEdit *focused = boxOf(QApplication::focusWidget());
    for (QWidget *entry : entryBoxes()) {
        QLineEdit *box = boxOf(entry);
        BoxLook::paint(box, box == focused ? kFocusColour : kOpenColour);
    }
}

void RegisterScreen::showCurrent()
{
    m_budgetKind->setEditText(m_register.text(QStringLiteral("noe_seporde")));
    m_contract->setText(m_register.text(QStringLiteral("gharardad")));
    m_date->setText(m_register.text(QStringLiteral("t_gharardad")));
    m_subject->setText(m_register.text(QStringLiteral("mozo_gharardad")));
    m_company->setText(m_register.text(QStringLiteral("onvan_sherkat")));
    // The totals are formatted from Register's numeric totals and not from the row text.
    m_depositTotal->setText(Amount::format(m_register.total(LineKind::Deposit)));
    m_refundTotal->setText(Amount::format(m_register.total(LineKind::Refund)));
    m_description->setText(m_register.text(QStringLiteral("tozihat")));
}

void RegisterScreen::refreshGrid()
{
    m_grid->refresh();
    showCurrent();
}

// What the boxes hold goes into the pending row (before saving, picking or
// opening the lines, which read it).
Status RegisterScreen::takeBoxes()
{
    // The six texts are paired with Register::typedFields() by index, so their order must match
    // that list. The totals are not included.
    const QStringList texts = {m_budgetKind->currentText(), m_contract->text(), m_date->text(),
                               m_subject->text(),           m_company->text(),  m_description->text()};
    const QStringList &fields = Register::typedFields();
    for (int i = 0; i < fields.size(); ++i) {
        // The first field that Register refuses stops the copy. Fields already set before it stay
        // in the pending row.
        if (Status st = m_register.setText(fields[i], texts[i]); !st.ok())
            return st;
    }
    return Status::success();
}

void RegisterScreen::report(const Status &status)
{
    // An ok status shows nothing, so callers can pass every status here.
    if (!status.ok())
        m_ws.messages().error(status.message());
}

void RegisterScreen::newRow()
{
    // The boxes and mode are repainted only on success. Either way, the status goes to report.
    const Status st = m_register.beginNew();
    if (st.ok()) {
        showCurrent();
        paintMode();
        m_budgetKind->setFocus();
    }
    report(st);
}

void RegisterScreen::editRow()
{
    if (!m_register.rows().hasCurrent())
        return;
    const Status st = m_register.beginEdit();
    if (st.ok()) {
        paintMode();
        m_budgetKind->setFocus();
    }
    report(st);
}

void RegisterScreen::save()
{
    if (m_register.mode() != Register::Mode::Edit)
        return;
    // If a typed value is refused, the screen stays in edit mode so the user can correct it.
    if (Status st = takeBoxes(); !st.ok()) {
        report(st);
        return;
    }
    const Register::SaveResult r = m_register.save();
    // Saved, or refused because another user changed the row: the row shows as stored.
    if (r.saved || m_register.mode() == Register::Mode::Browse) {
        refreshGrid();
        paintMode();
        m_grid->setFocus();
        if (r.saved)
            m_progress->start();
    }
    // The notice and the error are shown after the repaint, so the message appears over the
    // updated window.
    if (!r.notice.isEmpty())
        m_ws.messages().inform(r.notice);
    if (!r.error.isEmpty())
        m_ws.messages().error(r.error);
}

void RegisterScreen::cancel()
{
    m_register.cancel();
    // Refreshing puts the stored values back in the boxes, replacing what was typed.
    refreshGrid();
    paintMode();
    m_grid->setFocus();
}

void RegisterScreen::removeRow()
{
    if (m_register.mode() != Register::Mode::Browse || !m_register.rows().hasCurrent())
        return;
    if (!m_ws.messages().askYesNo(kDeleteQuestion))
        return;
    const Status st = m_register.removeCurrent();
    // The grid is refreshed even when the removal failed, and the status is reported after that.
    refreshGrid();
    report(st);
}

void RegisterScreen::print()
{
    // An organisation reload error is only reported, and printing goes on with whatever
    // organisation data is held.
    report(m_ws.organisation().reload());
    // Only the first screenful may have been read, so the rest of the rows are loaded before the
    // list is laid out. If that read fails, nothing is printed.
    if (Status st = m_register.rows().readRest(); !st.ok()) {
        report(st);
        return;
    }
    refreshGrid();
    DepositReports reports(m_book, m_ws.db());
    ReportPages pages;
    const Status laidOut = reports.registerList(m_register.rows(), fieldsOf(m_ws.organisation()), &pages);
    // The layout status goes to the report show along with the pages.
    m_show.show(laidOut, pages);
}

void RegisterScreen::search()
{
    if (m_search)
        m_search();
}

void RegisterScreen::pickCompany()
{
    if (m_register.mode() != Register::Mode::Edit || !m_companyPick)
        return;
    // The typed boxes go into the pending row first, so the pick starts from the current entries.
    if (Status st = takeBoxes(); !st.ok()) {
        report(st);
        return;
    }
    const std::optional<CompanyChoice> choice = m_companyPick->pick(CompanyPick::Caller::DepositRegister);
    if (choice) {
        report(m_register.setCompany(choice->name, choice->code));
        // The company box shows the name as Register stored it. Whether or not a company was
        // chosen, the focus returns to the company box.
        m_company->setText(m_register.text(QStringLiteral("onvan_sherkat")));
    }
    m_company->setFocus();
}

void RegisterScreen::openLines(LineKind kind)
{
    if (m_register.mode() != Register::Mode::Edit)
        return;
    if (Status st = takeBoxes(); !st.ok()) {
        report(st);
        return;
    }
    QLineEdit *back = kind == LineKind::Deposit ? m_depositTotal : m_refundTotal;
    // While the lines show, this window is shrunk to nothing.
    setFixedSize(0, 0);
    // The lines screen runs modally here. Each total it writes goes through setTotal on the
    // pending row of this register.
    m_lines.run(kind, m_register.currentKey(),
                [this](LineKind k, qint64 total) { return m_register.setTotal(k, total); });
    setFixedSize(kWidth, kHeight);
    activateWindow();
    // Both totals are redisplayed, because the lines screen may have written either through the
    // callback.
    m_depositTotal->setText(Amount::format(m_register.total(LineKind::Deposit)));
    m_refundTotal->setText(Amount::format(m_register.total(LineKind::Refund)));
    back->setFocus();
}

void RegisterScreen::leave()
{
    // In edit mode leaving does nothing, so the user must save or cancel first.
    if (m_register.mode() != Register::Mode::Browse)
        return;
    m_highlight.stop();
    m_register.close();
    m_model->reset();
    QDialog::accept();
}

void RegisterScreen::reject()
{
    // Escape reaches here. In edit mode it cancels the edit, and in browse mode it leaves the
    // register.
    if (m_register.mode() == Register::Mode::Edit)
        cancel();
    else
        leave();
}

void RegisterScreen::closeEvent(QCloseEvent *event)
{
    // Left only through the close command, in browse mode.
    if (m_register.mode() == Register::Mode::Edit) {
        event->ignore();
        return;
    }
    leave();
    event->accept();
}

void RegisterScreen::applyKeyboardRule()
{
    // The keyboard rule is read from the organisation only while the workstation is connected.
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

bool RegisterScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Enter is handled only in edit mode. In browse mode it falls through to the normal dialog
    // handling.
    if (BoxLook::isEnter(event) && m_register.mode() == Register::Mode::Edit) {
        // Enter moves through the boxes in their order; in the description it saves.
        QLineEdit *box = boxOf(qobject_cast<QWidget *>(watched));
        QList<QLineEdit *> order;
        for (QWidget *entry : entryBoxes())
            order << boxOf(entry);
        // The read-only totals are still stops in this order. For example, Enter in the company
        // box (index 4) moves to the deposit total (index 5).
        const int at = order.indexOf(box);
        if (at >= 0 && box != m_date->box()) {
            if (at == order.size() - 1)
                save();
            else
                entryBoxes()[at + 1]->setFocus();
            // Returning true consumes the Enter, so QDialog does not treat it as a default-button
            // press.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
