/*
 * The change-history browser. start() is entered from showAll() or showRow(); it checks access,
 * clears the boxes and opens ChangeHistory with any row restriction. It then builds the grid, runs
 * the window through m_run, closes the history and rebuilds the grid. The Show button, or Enter in
 * the later boxes, calls showCriteria(), which rebuilds the Criteria from the boxes and reopens.
 * Every reading makes a new model and grid. Enter moves between boxes through eventFilter and
 * never closes the window.
 */
#include "historyscreen.h"

#include "audit.h"
#include "clock.h"
#include "datagrid.h"
#include "datebox.h"
#include "desktopfileopener.h"
#include "exportpathbox.h"
#include "historycaptions.h"
#include "historytexts.h"
#include "messages.h"
#include "persiancalendar.h"
#include "recordsetmodel.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "workstation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

using namespace HistoryTexts;

HistoryScreen::HistoryScreen(Workstation &workstation, ReportBook &book, QWidget *parent)
    : QDialog(parent),
      m_ws(workstation),
      m_book(book),
      m_history(workstation),
      m_reportShow(workstation.messages(), this),
      m_desktopOpener(std::make_unique<DesktopFileOpener>()),
      m_opener(m_desktopOpener.get())
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    resize(kWidth, kHeight);

    auto fiscalYear = [this] { return m_ws.fiscalYear(); };
    // Today's entry date from the clock, not the start-up stamp (whose
    // year is the fiscal year's): an empty box means today.
    auto today = [this] { return PersianCalendar::entryDate(m_ws.clock().today()); };
    // Both date boxes share the closures, so an empty box in either means today by the clock.
    m_from = new DateBox(m_ws.messages(), fiscalYear, today, this);
    m_to = new DateBox(m_ws.messages(), fiscalYear, today, this);
    m_user = new QLineEdit(this);
    // The tables by their screens' captions; a stored table name typed in is taken too.
    m_table = new QComboBox(this);
    // Typed text is accepted as the current text but never added to the list.
    m_table->setEditable(true);
    m_table->setInsertPolicy(QComboBox::NoInsert);
    // The empty first item means no table restriction.
    m_table->addItem(QString());
    for (const QString &table : HistoryCaptions::historyTables())
        m_table->addItem(HistoryCaptions::table(table), table);
    m_contract = new QLineEdit(this);
    m_company = new QLineEdit(this);
    m_action = new QComboBox(this);
    m_action->setEditable(true);
    m_action->setInsertPolicy(QComboBox::NoInsert);
    m_action->addItem(QString());
    m_action->addItems(ChangeHistory::shownActions());
    m_field = new QComboBox(this);
    m_field->setEditable(true);
    m_field->setInsertPolicy(QComboBox::NoInsert);
    // Filled once now and again on every change of the table text, so the field list follows the
    // chosen table.
    fillFields();
    connect(m_table, &QComboBox::currentTextChanged, this, &HistoryScreen::fillFields);
    m_path = new ExportPathBox(m_ws.messages(), this);
    m_path->setKind(ExportPathBox::Kind::Spreadsheet);
    m_path->paperButton()->hide();
    m_path->spreadsheetButton()->hide();
    m_export = new QPushButton(kExport, this);
    m_rowLabel = new QLabel(this);
    m_rowLabel->hide();
    m_chainLabel = new QLabel(this);
    m_chainLabel->setWordWrap(true);

    m_show = new QPushButton(kShow, this);
    m_print = new QPushButton(kPrint, this);
    m_close = new QPushButton(kClose, this);
    // Enter in the boxes moves on; a focused button takes it itself.
    for (QPushButton *b : {m_show, m_print, m_export, m_close})
        b->setAutoDefault(true);
    // The date boxes chain through setNext; the boxes after them go through eventFilter.
    m_from->setNext(m_to);
    m_to->setNext(m_user);
    for (QWidget *w : {static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_table),
                       static_cast<QWidget *>(m_contract), static_cast<QWidget *>(m_company),
                       static_cast<QWidget *>(m_action), static_cast<QWidget *>(m_field)})
        w->installEventFilter(this);

    auto *criteria = new QHBoxLayout;
    auto *dates = new QFormLayout;
    dates->addRow(kFrom, m_from);
    dates->addRow(kTo, m_to);
    auto *who = new QFormLayout;
    who->addRow(kUser, m_user);
    who->addRow(kTable, m_table);
    auto *what = new QFormLayout;
    what->addRow(kContract, m_contract);
    what->addRow(kCompany, m_company);
    auto *which = new QFormLayout;
    which->addRow(kAction, m_action);
    which->addRow(kField, m_field);
    criteria->addLayout(dates);
    criteria->addLayout(who);
    criteria->addLayout(what);
    criteria->addLayout(which);
    criteria->addWidget(m_show, 0, Qt::AlignBottom);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_path, 1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(m_rowLabel);
    layout->addWidget(m_chainLabel);
    m_gridSlot = new QVBoxLayout;
    layout->addLayout(m_gridSlot, 1);
    layout->addLayout(buttons);

    // The lambda drops showCriteria's bool result.
    connect(m_show, &QPushButton::clicked, this, [this] { showCriteria(); });
    connect(m_print, &QPushButton::clicked, this, &HistoryScreen::print);
    connect(m_export, &QPushButton::clicked, this, &HistoryScreen::exportFile);
    connect(m_close, &QPushButton::clicked, this, &HistoryScreen::reject);
}

HistoryScreen::~HistoryScreen() = default;

void HistoryScreen::showAll()
{
    // Empty criteria put no row restriction on the history.
    start({});
}

void HistoryScreen::showRow(const QString &table, int rowId)
{
    ChangeHistory::Criteria c;
    c.rowTable = table;
    c.rowId = rowId;
    start(c);
}

void HistoryScreen::start(ChangeHistory::Criteria criteria)
{
    // A refusal of access is shown as information; any other failure as an error.
    if (Status st = m_history.mayOpen(); !st.ok()) {
        if (st.message() == CurrentUser::kRefused)
            m_ws.messages().inform(st.message());
        else
            m_ws.messages().error(st.message());
        return;
    }
    m_rowTable = criteria.rowTable;
    // -1 marks that no row is fixed.
    m_rowId = criteria.hasRow() ? criteria.rowId : -1;
    // Every box is cleared at each start, so nothing typed in a previous run is kept.
    for (QLineEdit *box :
         {static_cast<QLineEdit *>(m_from), static_cast<QLineEdit *>(m_to), m_user, m_contract, m_company})
        box->clear();
    for (QComboBox *box : {m_table, m_action, m_field}) {
        box->setCurrentIndex(0);
        box->clearEditText();
    }
    // In row mode the row already fixes its table, so the table box is disabled and eventFilter
    // skips it.
    m_table->setEnabled(!criteria.hasRow());
    m_rowLabel->setVisible(criteria.hasRow());
    if (criteria.hasRow())
        m_rowLabel->setText(kRowPrefix.arg(m_rowId).arg(HistoryCaptions::table(m_rowTable)));
    // If opening fails, the window is not shown at all.
    if (Status st = m_history.open(criteria); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    rebuildGrid();
    m_chainLabel->setText(ChangeHistory::chainState(m_ws.db()));
    m_from->setFocus();
    m_run(*this);
    m_history.close();
    // m_history is closed only after the modal run returns.
    rebuildGrid(); // the grid lets go of the closed rows
}

ChangeHistory::Criteria HistoryScreen::criteriaOfBoxes() const
{
    ChangeHistory::Criteria c;
    // The dates and the table are trimmed; the other texts pass exactly as typed.
    c.fromDate = m_from->text().trimmed();
    c.toDate = m_to->text().trimmed();
    c.user = m_user->text();
    c.table = m_table->currentText().trimmed();
    c.contract = m_contract->text();
    c.company = m_company->text();
    c.action = m_action->currentText();
    c.field = m_field->currentText();
    // The row restriction set by start() carries into every reading from the boxes.
    c.rowTable = m_rowTable;
    c.rowId = m_rowId;
    return c;
}

bool HistoryScreen::showCriteria()
{
    const ChangeHistory::Criteria c = criteriaOfBoxes();
    if (Status st = m_history.open(c); !st.ok()) {
        m_ws.messages().error(st.message());
        // A bad from-date takes the focus first. Otherwise a bad to-date, or any failure with both
        // dates filled, puts the focus on the to-date box.
        if (!ChangeHistory::isDate(c.fromDate))
            m_from->setFocus();
        else if (!ChangeHistory::isDate(c.toDate) || (!c.fromDate.isEmpty() && !c.toDate.isEmpty()))
            m_to->setFocus();
        return false;
    }
    rebuildGrid();
    if (m_grid)
        m_grid->setFocus();
    return true;
}

void HistoryScreen::rebuildGrid()
{
    // The record set is new at every reading, so the model and grid are too.
    if (m_grid) {
        m_gridSlot->removeWidget(m_grid);
        delete m_grid;
        m_grid = nullptr;
    }
    // The model has the dialog as parent but is deleted here explicitly, since every reading
    // replaces it.
    delete m_model;
    m_model = nullptr;
    using Column = RecordSetModel::Column;
    // The user and the two values read from the right; the rest is centred.
    QList<Column> columns;
    for (const auto &[field, caption] : ChangeHistory::shownColumns()) {
        // Only the user and the old and new values keep the default alignment; every other column
        // is centred.
        const bool right = field == ChangeHistory::kUser || field == ChangeHistory::kOld || field == ChangeHistory::kNew;
        columns << (right ? Column{field, caption} : Column{field, caption, Qt::AlignCenter});
    }
    // The model is built over the rows of the current reading, so it must be rebuilt after each
    // open or close.
    m_model = new RecordSetModel(m_history.shownRows(), columns, this);
    m_grid = new DataGrid(*m_model, this);
    m_grid->setWholeRowSelection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for the tables' captions and the values; the stamps take little.
    static constexpr int kColumnWidths[] = {72, 58, 70, 60, 130, 46, 48, 60, 100, 115, 115};
    static_assert(std::size(kColumnWidths) == 11);
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        m_grid->setColumnWidth(c, kColumnWidths[c]);
    m_gridSlot->addWidget(m_grid);
    m_grid->refresh();
}

void HistoryScreen::fillFields()
{
    // The typed field text is kept across the refill and put back afterwards.
    const QString typed = m_field->currentText();
    // Maps the table box text, caption or typed name, to the audited table whose field captions
    // are offered.
    const QString table = HistoryCaptions::auditedTable(m_table->currentText());
    m_field->clear();
    m_field->addItem(QString());
    m_field->addItems(HistoryCaptions::captionsOf(table));
    m_field->setCurrentText(typed);
}

void HistoryScreen::exportFile()
{
    // Writes the rows of the last reading through the current opener.
    if (Status st = m_history.exportXls(m_path->path(), *m_opener); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    m_ws.messages().inform(kWritten.arg(m_history.writtenFile()));
}

void HistoryScreen::print()
{
    ReportPages pages;
    const Status laidOut = m_history.layout(m_book, &pages);
    m_reportShow.show(laidOut, pages);
}

bool HistoryScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter are handled; every other event goes on to QDialog.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Enter on the user box skips the table box when row mode has disabled it.
    if (watched == m_user) {
        (m_table->isEnabled() ? static_cast<QWidget *>(m_table) : m_contract)->setFocus();
        return true;
    }
    if (watched == m_table) {
        m_contract->setFocus();
        return true;
    }
    // Enter on any of the last four boxes reads the boxes and shows the result.
    if (watched == m_contract || watched == m_company || watched == m_action || watched == m_field) {
        showCriteria();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void HistoryScreen::keyPressEvent(QKeyEvent *event)
{
    // Enter never closes the window: a box moves on, a button acts itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting here stops QDialog's own Enter handling, which would press the default button
        // or close the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
