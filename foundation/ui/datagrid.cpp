#include "datagrid.h"

#include "amountlook.h"
#include "recordset.h"
#include "recordsetmodel.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>

// Shows a RecordSetModel in a table view and keeps the view's current index and the record set's
// position in step both ways. A move by the user reaches follow(), which asks
// RecordSet::setPosition. A move made by the code goes through showPosition, which sets m_showing
// so that the currentRowChanged it causes is not fed back. refresh() resets the model and starts
// m_arrival on the record set; each later part arrives through showArrived. Order menu items
// reorder the record set and refresh.
DataGrid::DataGrid(RecordSetModel &model, QWidget *parent)
    : QTableView(parent), m_model(model), m_orderMenu(new QMenu(this))
{
    setLayoutDirection(Qt::RightToLeft);
    m_orderMenu->setLayoutDirection(Qt::RightToLeft);
    setModel(&m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    // Fixed row heights: nothing is measured per row, however many rows there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height from the font: a 16-pixel font gives 24-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);

    QPalette look = palette();
    // The same colours in both groups, so the selection stays green when the grid loses focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Highlight, kSelectedColour);
        look.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(look);
    // After setModel, so the model's columns are known.
    widenAmountColumns();

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { follow(current); });
    connect(&m_arrival, &RowArrival::arrived, this, &DataGrid::showArrived);
    connect(&m_arrival, &RowArrival::failed, this, &DataGrid::readFailed);
}

void DataGrid::showArrived()
{
    // Read before appending: a grid that already had a current row keeps it, and only the first
    // rows to arrive into an empty grid select the record set's row.
    const bool hadCurrent = currentIndex().isValid();
    m_model.appendArrived();
    // The first rows the filter lets through, when none had been shown.
    if (!hadCurrent && m_model.recordSet().hasCurrent()) {
        showPosition(0);
        Q_EMIT rowChanged(m_model.recordSet().position());
    }
}

// An amount column holds the widest amount whole, in the grid's font.
void DataGrid::widenAmountColumns()
{
    // Columns are only widened, never narrowed below what they already have.
    const int width = AmountLook::columnWidth(*this);
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (m_model.column(c).display == RecordSetModel::Display::Amount && columnWidth(c) < width)
            setColumnWidth(c, width);
    }
}

void DataGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A new font or style changes the text's width, so the amount columns are measured again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        widenAmountColumns();
}

void DataGrid::setWholeRowSelection(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool DataGrid::wholeRowSelection() const
{
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

void DataGrid::follow(const QModelIndex &current)
{
    // Ignores moves made by showPosition and a cleared current index.
    if (m_showing || !current.isValid())
        return;
    RecordSet &rows = m_model.recordSet();
    if (rows.setPosition(current.row())) {
        Q_EMIT rowChanged(rows.position());
        return;
    }
    // The record set refuses to move (a row is being edited): stay where it is.
    showPosition(current.column());
}

void DataGrid::refresh()
{
    // currentIndex().column() is -1 with no current index, so it is clamped to 0.
    const int column = qMax(0, currentIndex().column());
    // Reset before showPosition so the index it builds belongs to the new rows; rows are read
    // further only after that.
    m_model.reset();
    showPosition(column);
    m_arrival.follow(m_model.recordSet());
    Q_EMIT rowChanged(m_model.recordSet().hasCurrent() ? m_model.recordSet().position() : -1);
}

void DataGrid::showPosition(int column)
{
    const RecordSet &rows = m_model.recordSet();
    m_showing = true;
    if (rows.hasCurrent() && m_model.columnCount() > 0) {
        // The column is clamped to the model: column 5 with 3 columns selects column 2.
        const QModelIndex at = m_model.index(rows.position(), qMin(column, m_model.columnCount() - 1));
        QItemSelectionModel::SelectionFlags how = QItemSelectionModel::ClearAndSelect;
        // In whole-row mode the Rows flag highlights the whole row, not just the current cell.
        if (wholeRowSelection())
            how |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(at, how);
        scrollTo(at);
    } else {
        // With no current row nothing is selected; m_showing keeps follow() from reacting to the
        // clear.
        selectionModel()->clear();
    }
    m_showing = false;
}

QAction *DataGrid::addOrderItem(const QString &caption, const QString &fieldName)
{
    QAction *action = m_orderMenu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, fieldName] {
        // A refused order is logged and the grid stays as it was; only a success refreshes.
        if (const Status st = m_model.recordSet().setOrder(fieldName); !st.ok()) {
            qWarning("%s", qPrintable(st.message()));
            return;
        }
        refresh();
    });
    return action;
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // With no order items the view's own context menu behaviour stays.
    if (m_orderMenu->isEmpty()) {
        QTableView::contextMenuEvent(event);
        return;
    }
    // popup(), not exec(): the menu does not hold a nested event loop.
    m_orderMenu->popup(event->globalPos());
    event->accept();
}
