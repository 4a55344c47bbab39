/*
 * Modal window over DepositLines for one contract's lines of one kind. run() opens the lines,
 * builds the grid for that kind and runs the window through m_run, closing the lines afterwards.
 * The command bar's browse buttons start a new line, edit, delete, print or leave; its save and
 * cancel requests go to save() and cancel(). Every save result passes through finishSave(), which
 * refreshes the grid, the total and the mode colours. For refund lines, print shows the bank
 * panel, whose sheet request computes, writes and prints the refund sheet.
 */
#include "linesscreen.h"

#include "boxlook.h"

#include "amount.h"
#include "amountlook.h"
#include "bankpanel.h"
#include "clock.h"
#include "commandbar.h"
#include "datagrid.h"
#include "datebox.h"
#include "datefield.h"
#include "depositprintout.h"
#include "depositreports.h"
#include "linesmodel.h"
#include "linestexts.h"
#include "messages.h"
#include "persiancalendar.h"
#include "refundsheet.h"
#include "reportpages.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QLineEdit *lineBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// Customize plus title hint gives a title bar without the system buttons, so leaving goes through
// the window's own commands.
LinesScreen::LinesScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ws(workstation),
      m_lines(workstation), m_show(workstation.messages(), this)
{
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 13pt; padding: 4px;"));

    m_date = new DateField(
        m_ws.messages(), [this] { return m_ws.fiscalYear(); },
        [this] { return PersianCalendar::entryDate(m_ws.clock().today()); }, this);
    m_date->setObjectName(QStringLiteral("date"));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    m_kind->setEditable(true);
    m_kind->setInsertPolicy(QComboBox::NoInsert);
    m_kind->addItems(LinesTexts::kDepositKinds);
    m_amount = lineBox("amount", this);
    AmountLook::fit(*m_amount);
    m_creditNumber = lineBox("creditNumber", this);
    m_creditRow = lineBox("creditRow", this);
    m_creditYear = lineBox("creditYear", this);
    m_document = lineBox("document", this);
    // The date box moves on to the kind box itself; this is why eventFilter leaves Enter in the
    // date box alone.
    m_date->box()->setNext(m_kind);

    m_amountLabel = caption(LinesTexts::kDepositAmountCaption, this);
    auto *entry = new QGridLayout;
    const QList<QLabel *> captions = {caption(LinesTexts::kDateCaption, this), caption(LinesTexts::kKindCaption, this),
                                      m_amountLabel, caption(LinesTexts::kCreditNumberCaption, this),
                                      caption(LinesTexts::kCreditRowCaption, this),
                                      caption(LinesTexts::kCreditYearCaption, this),
                                      caption(LinesTexts::kDocumentCaption, this)};
    // Seven captions and seven boxes, paired by index: column i shows caption i above box i.
    const QList<QWidget *> boxes = entryBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        entry->addWidget(captions[i], 0, i);
        entry->addWidget(boxes[i], 1, i);
    }
    // Column 1, the deposit kind, gets twice the spare width.
    entry->setColumnStretch(1, 2);
    // Keys typed into an editable combo go to its inner line edit, so that edit is filtered as
    // well and mapped back to m_kind in eventFilter.
    for (QWidget *box : boxes) {
        box->installEventFilter(this);
        if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->lineEdit()->installEventFilter(this);
    }
    // The date box is filtered for mouse presses, which apply the keyboard rule.
    m_date->box()->installEventFilter(this);
    connect(m_date->box(), &QLineEdit::textChanged, this, &LinesScreen::applyKeyboardRule);

    m_gridSlot = new QVBoxLayout;

    auto *totalRow = new QHBoxLayout;
    m_total = lineBox("total", this);
    // The total is computed, never typed: read-only and out of the focus chain.
    m_total->setReadOnly(true);
    m_total->setFocusPolicy(Qt::NoFocus);
    m_total->setMaximumWidth(220);
    AmountLook::fit(*m_total);
    totalRow->addWidget(new QLabel(LinesTexts::kTotalCaption, this));
    totalRow->addWidget(m_total);
    totalRow->addStretch(1);

    m_bar = new CommandBar(this);
    m_bar->addBrowseButton(LinesTexts::kPrint, QKeySequence(Qt::Key_F12), [this] { print(); });
    m_bar->addBrowseButton(LinesTexts::kEdit, QKeySequence(Qt::Key_F6), [this] { editLine(); });
    m_bar->addBrowseButton(LinesTexts::kNew, QKeySequence(Qt::Key_F5), [this] { newLine(); });
    m_bar->addBrowseButton(LinesTexts::kDelete, QKeySequence(Qt::Key_F7), [this] { removeLine(); });
    m_bar->addBrowseButton(LinesTexts::kExit, QKeySequence(Qt::Key_Escape), [this] { leave(); });
    connect(m_bar, &CommandBar::saveRequested, this, &LinesScreen::save);
    connect(m_bar, &CommandBar::cancelRequested, this, &LinesScreen::cancel);
    // F2 while the command bar shows stores the current line again.
    m_resave = new QShortcut(QKeySequence(Qt::Key_F2), this);
    // paintMode enables this shortcut only in browse mode.
    m_resave->setContext(Qt::WindowShortcut);
    // The stored-again result goes through the same finishSave() as a normal save.
    connect(m_resave, &QShortcut::activated, this, [this] { finishSave(m_lines.saveCurrent()); });
    auto *history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    history->setContext(Qt::WindowShortcut);
    connect(history, &QShortcut::activated, this, [this] {
        // History opens only when a handler is set, in browse mode, on a current line.
        if (m_history && m_lines.mode() == DepositLines::Mode::Browse && m_lines.rows().hasCurrent())
            m_history(QStringLiteral("riz_seporde"), m_lines.rows().value(QStringLiteral("ID")).toInt());
    });
    // F9 is bound to a search entry that does nothing.
    auto *search = new QAction(LinesTexts::kSearchEntry, this);
    search->setShortcut(QKeySequence(Qt::Key_F9));
    search->setShortcutContext(Qt::WindowShortcut);
    addAction(search);

    m_progress = new SaveProgress(this);

    auto *root = new QVBoxLayout(this);
    root->addWidget(m_title);
    root->addLayout(entry);
    root->addLayout(m_gridSlot, 1);
    root->addLayout(totalRow);
    root->addWidget(m_bar);

    // A child of the window placed over the grid, not part of the layout; hidden until a refund
    // print asks for it.
    m_panel = new BankPanel(this);
    m_panel->setFixedSize(330, 130);
    m_panel->hide();
    connect(m_panel, &BankPanel::sheetRequested, this, &LinesScreen::refundSheet);
    connect(m_panel, &BankPanel::accountTouched, this, &LinesScreen::applyKeyboardRule);

    buildPopup();
    paintMode();
}

LinesScreen::~LinesScreen() = default;

QLineEdit *LinesScreen::dateBox() const
{
    return m_date->box();
}

QList<QWidget *> LinesScreen::entryBoxes() const
{
    return {m_date, m_kind, m_amount, m_creditNumber, m_creditRow, m_creditYear, m_document};
}

void LinesScreen::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setLayoutDirection(Qt::RightToLeft);
    m_popup->addAction(LinesTexts::kF1Entry);
    // Lines carry no company code: "by code" orders them by date.
    connect(m_popup->addAction(LinesTexts::kOrderByCode), &QAction::triggered, this,
            [this] { orderBy(QStringLiteral("tarikh")); });
    connect(m_popup->addAction(LinesTexts::kOrderByCompany), &QAction::triggered, this,
            [this] { orderBy(QStringLiteral("onvan_sherkat")); });
}

void LinesScreen::buildGrid()
{
    // Rebuilt at each run because the amount column's field and caption depend on the line kind;
    // the grid is deleted before the model it shows.
    if (m_grid) {
        m_gridSlot->removeWidget(m_grid);
        delete m_grid;
        delete m_model;
    }
    const Qt::Alignment centre = Qt::AlignCenter;
    m_model = new LinesModel(m_lines.rows(),
                             {{QStringLiteral("tarikh"), LinesTexts::kDateCaption, centre},
                              {QStringLiteral("tozihat"), LinesTexts::kKindCaption},
                              {m_lines.amountField(), m_lines.amountCaption(), centre, RecordSetModel::Display::Amount},
                              {QStringLiteral("sh_bestankari"), LinesTexts::kCreditNumberCaption, centre},
                              {QStringLiteral("radif_bestankari"), LinesTexts::kCreditRowCaption, centre},
                              {QStringLiteral("sal_bestankari"), LinesTexts::kCreditYearCaption, centre},
                              {QStringLiteral("sanad"), LinesTexts::kDocumentCaption, centre}},
                             this);
    m_grid = new DataGrid(*m_model, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setWholeRowSelection(true);
    QPalette look = m_grid->palette();
    // Set for the active and inactive groups, so the selected row keeps its colour when focus
    // leaves the grid.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(g, QPalette::Highlight, kSelectedRow);
        look.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    m_grid->setPalette(look);
    m_gridSlot->addWidget(m_grid);
    // The boxes follow the grid only in browse mode, so moving in the grid never overwrites typed
    // values.
    connect(m_grid, &DataGrid::rowChanged, this, [this] {
        if (m_lines.mode() == DepositLines::Mode::Browse)
            showRow();
    });
}

void LinesScreen::run(LineKind kind, const ContractKey &key, DepositLines::TotalWriter writeTotal)
{
    m_panel->hide();
    const Status opened = m_lines.open(kind, key, std::move(writeTotal));
    // Only a lines set that did not open stops here; an open with a failed status still runs and
    // is reported below.
    if (!m_lines.isOpen()) {
        m_ws.messages().error(opened.message());
        return;
    }
    setWindowTitle(m_lines.title());
    m_title->setText(m_lines.title());
    m_amountLabel->setText(m_lines.amountCaption());
    buildGrid();
    refreshGrid();
    showTotal();
    paintMode();
    applyKeyboardRule();
    report(opened); // a total that could not be written is told, the lines still show
    // Returns when the window has closed; the panel is hidden and the lines closed whichever way
    // it ended.
    m_run(*this);
    m_panel->hide();
    m_lines.close();
}

void LinesScreen::paintMode()
{
    const bool editing = m_lines.mode() == DepositLines::Mode::Edit;
    for (QWidget *box : entryBoxes()) {
        box->setEnabled(editing);
        // For the date field the inner line edit is painted, not the DateField wrapper.
        BoxLook::paint(box == m_date ? static_cast<QWidget *>(m_date->box()) : box, editing ? kOpenBox : kLockedBox);
    }
    m_bar->setEditing(editing);
    // F2's store-again shortcut works only while the command bar is in browse mode.
    m_resave->setEnabled(!editing);
    if (m_grid)
        m_grid->setEnabled(!editing);
    // Edit mode starts typing in the date box; browse mode gives the keys to the grid.
    if (editing)
        m_date->box()->setFocus();
    else if (m_grid)
        m_grid->setFocus();
}

void LinesScreen::showRow()
{
    const LineEntry e = m_lines.currentEntry();
    m_date->setText(e.date);
    m_kind->setEditText(e.kind);
    m_amount->setText(e.amount);
    m_creditNumber->setText(e.creditNumber);
    m_creditRow->setText(e.creditRow);
    m_creditYear->setText(e.creditYear);
    m_document->setText(e.document);
    // Account and bank follow the row only while the panel shows.
    if (m_panel->isVisible()) {
        const RecordSet &rows = m_lines.rows();
        m_panel->setValues(rows.value(QStringLiteral("shoamre_hesab")).toString(),
                           rows.value(QStringLiteral("bank")).toString());
    }
}

void LinesScreen::showTotal()
{
    m_total->setText(Amount::format(m_lines.total()));
}

void LinesScreen::refreshGrid()
{
    if (m_grid)
        m_grid->refresh();
    showRow();
}

LineEntry LinesScreen::typedEntry() const
{
    LineEntry e;
    e.date = m_date->text();
    e.kind = m_kind->currentText();
    e.amount = m_amount->text();
    e.creditNumber = m_creditNumber->text();
    e.creditRow = m_creditRow->text();
    e.creditYear = m_creditYear->text();
    e.document = m_document->text();
    // Account and bank are taken only while the panel shows; otherwise they stay empty in the
    // entry.
    if (m_panel->isVisible()) {
        e.account = m_panel->account();
        e.bank = m_panel->bank();
    }
    return e;
}

void LinesScreen::report(const Status &status)
{
    if (!status.ok())
        m_ws.messages().error(status.message());
}

void LinesScreen::newLine()
{
    const Status st = m_lines.beginNew();
    if (st.ok()) {
        showRow();
        paintMode();
    }
    report(st);
}

void LinesScreen::editLine()
{
    // With no current line there is nothing to edit, so nothing happens.
    if (!m_lines.rows().hasCurrent())
        return;
    const Status st = m_lines.beginEdit();
    if (st.ok())
        paintMode();
    report(st);
}

void LinesScreen::save()
{
    if (m_lines.mode() != DepositLines::Mode::Edit)
        return;
    finishSave(m_lines.save(typedEntry()));
}

void LinesScreen::finishSave(const DepositLines::SaveResult &r)
{
    // Saved: the stored lines, the new total and browse mode, then the progress display.
    if (r.saved) {
        refreshGrid();
        showTotal();
        paintMode();
        m_progress->start();
    } else if (m_lines.rows().changedElsewhere()) {
        refreshGrid(); // changed by another user: the line as stored now
        paintMode();
    } else if (m_lines.mode() == DepositLines::Mode::Edit && !m_bar->isEditing()) {
        paintMode(); // a line stored again from browse mode that the database refused
    }
    if (!r.notice.isEmpty())
        m_ws.messages().inform(r.notice);
    if (!r.error.isEmpty())
        m_ws.messages().error(r.error);
}

void LinesScreen::cancel()
{
    m_lines.cancel();
    refreshGrid();
    paintMode();
}

void LinesScreen::removeLine()
{
    if (m_lines.mode() != DepositLines::Mode::Browse || !m_lines.rows().hasCurrent())
        return;
    // Nothing is deleted unless the user answers yes.
    if (!m_ws.messages().askYesNo(LinesTexts::kDeleteQuestion))
        return;
    // Deleted, or refused because another user changed the line: the
    // lines and their total as stored now, then the message.
    const Status st = m_lines.removeCurrent();
    refreshGrid();
    showTotal();
    report(st);
}

void LinesScreen::print()
{
    if (m_lines.mode() != DepositLines::Mode::Browse)
        return;
    // For refund lines, print opens the bank panel with the current line's account and bank
    // instead of the list.
    if (m_lines.kind() == LineKind::Refund) {
        const RecordSet &rows = m_lines.rows();
        m_panel->setValues(rows.value(QStringLiteral("shoamre_hesab")).toString(),
                           rows.value(QStringLiteral("bank")).toString());
        if (m_grid)
            m_panel->move(m_grid->geometry().center() - m_panel->rect().center());
        m_panel->show();
        m_panel->raise();
        return;
    }
    // A failed reload is reported, but the list is still laid out.
    report(m_ws.organisation().reload());
    DepositReports reports(m_book, m_ws.db());
    ReportPages pages;
    const Status laidOut = reports.linesList(m_lines.rows(), m_lines.key(), fieldsOf(m_ws.organisation()), &pages);
    m_show.show(laidOut, pages);
    // The list shows the stored state again.
    report(m_lines.reread());
    refreshGrid();
}

void LinesScreen::refundSheet()
{
    RefundSheetData sheet;
    const Status computed = m_lines.refundSheet(m_panel->account(), m_panel->bank(), &sheet);
    // Refreshed before checking the status, since account and bank may have been written to lines.
    refreshGrid();
    if (!computed.ok()) {
        report(computed);
        return;
    }
    // No sheet when the line has no date; nothing was done, so nothing is shown.
    if (!sheet.printed)
        return;
    report(m_ws.organisation().reload());
    const RefundSigners signers = DepositPrintout::signersFor(m_ws.settings(), m_ws.site().caption);
    DepositReports reports(m_book, m_ws.db());
    ReportPages pages;
    const Status laidOut = reports.refundSheet(sheet, signers, fieldsOf(m_ws.organisation()), &pages);
    m_show.show(laidOut, pages);
}

void LinesScreen::orderBy(const QString &field)
{
    if (m_lines.mode() != DepositLines::Mode::Browse || !m_lines.isOpen())
        return;
    // A refused order is reported and the grid shows whatever order the lines have.
    report(m_lines.setOrder(field));
    refreshGrid();
}

void LinesScreen::leave()
{
    m_panel->hide();
    m_lines.close();
    if (m_grid)
        m_grid->refresh();
    QDialog::accept();
}

void LinesScreen::reject()
{
    // Esc in edit mode only drops the pending line; in browse mode it leaves the window.
    if (m_lines.mode() == DepositLines::Mode::Edit)
        cancel();
    else
        leave();
}

void LinesScreen::closeEvent(QCloseEvent *event)
{
    // The pending edit is dropped before leave(), which accepts the dialog.
    m_lines.cancel();
    leave();
    event->accept();
}

void LinesScreen::contextMenuEvent(QContextMenuEvent *event)
{
    // popup(), not exec(): the menu holds no nested event loop.
    m_popup->popup(event->globalPos());
    event->accept();
}

void LinesScreen::applyKeyboardRule()
{
    // Applied only while the workstation is connected, since the rule comes from the
    // organisation's data.
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

bool LinesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == m_date->box())
        applyKeyboardRule();
    // Enter in the date box is left to DateField, which moves to the kind box on its own.
    if (BoxLook::isEnter(event) && m_lines.mode() == DepositLines::Mode::Edit && watched != m_date->box()) {
        // Enter moves through the boxes in their order; in the last one it saves.
        QWidget *from = qobject_cast<QWidget *>(watched);
        // Enter in the kind box arrives from its inner line edit; counting it as m_kind finds its
        // place in the order.
        if (from && from->parentWidget() == m_kind)
            from = m_kind;
        const QList<QWidget *> boxes = entryBoxes();
        const int at = boxes.indexOf(from);
        if (at >= 0) {
            // Enter in the document box, the last one, saves; e.g. from the amount box (index 2)
            // focus goes to the credit number box (index 3).
            if (at == boxes.size() - 1)
                save();
            else
                boxes[at + 1]->setFocus();
            // Handled Enter is consumed, so the dialog does not act on it too.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
