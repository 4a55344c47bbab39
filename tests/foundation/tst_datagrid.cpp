/*
 * Drives a DataGrid and its RecordSetModel over a SQLite record set. The tests cover cell text and
 * alignment as the model formats them, and the grid following filters and moves of the record set.
 * They also cover ordering chosen from the context menu, clicks and keys moving the record set's
 * position, the banded row colours, and a table of a hundred thousand rows. Each test gets a fresh
 * database from init() and drops it in cleanup(). It fills the seporde table through insert(),
 * opens a RecordSet, and wraps it in the model and the grid. Tests call refresh() after each
 * filter, clear or locate before they read the grid.
 */
#include "datagrid.h"
#include "recordset.h"
#include "recordsetmodel.h"
#include "testdatabase.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

// The grid over a record set: cells as the office reads them, the grid's
// current row and the record set's moving together, ordering from the
// right-click menu, the banded look.
class TestDataGrid : public QObject
{
    Q_OBJECT

private:
    // Holds the database for one test. It is set in init() and reset in cleanup(), so no rows
    // carry over between tests.
    std::unique_ptr<TestDatabase> m_t;

    // Contract and company show as text with default alignment. The amount is centred and
    // formatted as an amount, which showsCells reads back.
    static QList<RecordSetModel::Column> columns()
    {
        return {
            {QStringLiteral("gharardad"), QStringLiteral("قرارداد")},
            {QStringLiteral("onvan_sherkat"), QStringLiteral("شركت")},
            {QStringLiteral("mablagh_seporde"), QStringLiteral("مبلغ سپرده"), Qt::AlignCenter,
             RecordSetModel::Display::Amount},
        };
    }

    // The three values are bound as parameters, and a null QVariant stores a NULL amount. On
    // failure QVERIFY2 records the engine's message and returns from this helper only.
    void insert(const QString &contract, const QString &company, const QVariant &amount)
    {
        const Status st = m_t->db().exec(
            QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mablagh_seporde) VALUES (?, ?, ?)"),
            {contract, company, amount});
        QVERIFY2(st.ok(), qPrintable(st.message()));
    }

    // Five contracts, inserted out of amount order.
    void insertSample()
    {
        insert(QStringLiteral("101"), QStringLiteral("شركت الف"), qlonglong(1234567));
        insert(QStringLiteral("102"), QStringLiteral("شركت ب"), qlonglong(0));
        // Eighteen nines, beyond the range a double holds exactly, so the display must keep every
        // digit.
        insert(QStringLiteral("103"), QStringLiteral("شركت ج"), qlonglong(999999999999999999LL));
        // No amount at all, which should show like zero.
        insert(QStringLiteral("104"), QStringLiteral("شركت د"), QVariant());
        insert(QStringLiteral("105"), QStringLiteral("شركت ه"), qlonglong(-5000));
    }

    // Gives one column's display text for every row, in the model's row order. Used to compare
    // order and filter results.
    static QStringList shownColumn(const RecordSetModel &model, int column)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.index(row, column).data().toString();
        return out;
    }

    static void show(QWidget &w)
    {
        w.resize(700, 300);
        w.show();
        // Waiting for exposure lets later clicks and grabs land on a painted window. A failure
        // here returns from this helper only.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    static void clickRow(DataGrid &grid, int row, int column = 0)
    {
        const QModelIndex at = grid.model()->index(row, column);
        // Clicks the centre of the cell's rectangle in viewport coordinates, so the row must be
        // scrolled into view first.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(at).center());
    }

private Q_SLOTS:
    void init()
    {
        QString why;
        // SQLite only: the grid shows and orders what RecordSet reads, as tst_recordset and tst_filter do on every engine.
        m_t = TestDatabase::create(QStringLiteral("sqlite"), &why);
        // why carries the reason when create() returns null.
        QVERIFY2(m_t, qPrintable(why));
    }

    void cleanup() { m_t.reset(); }

    void showsCells_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("amount");
        QTest::newRow("grouped thousands") << "101" << "شركت الف" << "1,234,567";
        // Zero and a missing amount both show as empty text, while other amounts group thousands
        // with commas.
        QTest::newRow("zero is empty") << "102" << "شركت ب" << "";
        QTest::newRow("18 digits exact") << "103" << "شركت ج" << "999,999,999,999,999,999";
        QTest::newRow("no amount is empty") << "104" << "شركت د" << "";
        QTest::newRow("negative") << "105" << "شركت ه" << "-5,000";
    }

    void showsCells()
    {
        QFETCH(QString, contract);
        QFETCH(QString, company);
        QFETCH(QString, amount);
        // All five rows are inserted for every data row. The row under test is then found by its
        // contract rather than by an assumed position.
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("مبلغ سپرده"));
        const int row = shownColumn(model, 0).indexOf(contract);
        QVERIFY(row >= 0);
        QCOMPARE(model.index(row, 1).data().toString(), company);
        QCOMPARE(model.index(row, 2).data().toString(), amount);
        QCOMPARE(model.index(row, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // No cell is editable through the model.
        QVERIFY(!(model.flags(model.index(row, 1)) & Qt::ItemIsEditable));
    }

    void filterThenResetShowsVisibleRows()
    {
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        show(grid);
        QCOMPARE(model.rowCount(), 5);
        // Only positive amounts pass, leaving 101 and 103; the NULL, zero and negative amounts
        // drop out.
        QVERIFY(rs.setFilter(QStringLiteral("mablagh_seporde > 0")).ok());
        grid.refresh();
        QCOMPARE(shownColumn(model, 0), (QStringList{"101", "103"}));
        // After refresh the current index lands on the first shown row.
        QCOMPARE(grid.currentIndex().row(), 0);
        QVERIFY(rs.setFilter(QStringLiteral("gharardad = '999'")).ok());
        grid.refresh();
        QCOMPARE(shownColumn(model, 0), (QStringList{}));
        // With no rows left, the grid has no current index.
        QVERIFY(!grid.currentIndex().isValid());
        rs.clearFilter();
        grid.refresh();
        QCOMPARE(model.rowCount(), 5);
    }

    void orderMenuOrdersAndKeepsFilter()
    {
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        // addOrderItem returns the QAction, so the test can find its place in the menu and click
        // it.
        grid.addOrderItem(QStringLiteral("ترتيب قرارداد"), QStringLiteral("gharardad"));
        QAction *byAmount = grid.addOrderItem(QStringLiteral("ترتيب مبلغ"), QStringLiteral("mablagh_seporde"));
        show(grid);
        // A non-zero amount keeps 101, 103 and 105; the NULL amount fails the comparison too.
        QVERIFY(rs.setFilter(QStringLiteral("mablagh_seporde <> 0")).ok());
        grid.refresh();
        QCOMPARE(shownColumn(model, 0), (QStringList{"101", "103", "105"}));
        // Choosing the second row moves the record set to contract 103, the row followed through
        // the reorder.
        clickRow(grid, 1);
        QCOMPARE(rs.value(QStringLiteral("gharardad")).toString(), QStringLiteral("103"));

        const QPoint at = grid.visualRect(model.index(0, 0)).center();
        // A context menu event sent straight to the viewport, as a right-click would send it,
        // opens the grid's order menu.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &menuEvent);
        QMenu *menu = grid.orderMenu();
        // QTRY_VERIFY runs the event loop until the menu shows.
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(byAmount).center());

        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(rs.order(), QStringLiteral("mablagh_seporde"));
        QCOMPARE(rs.filter(), QStringLiteral("mablagh_seporde <> 0"));
        // Ordering by amount keeps the filter: -5000, 1234567, then the eighteen-digit amount,
        // giving 105, 101, 103.
        QCOMPARE(shownColumn(model, 0), (QStringList{"105", "101", "103"}));
        // Still on the same contract, now the last row, and the grid shows it.
        QCOMPARE(rs.position(), 2);
        QCOMPARE(rs.value(QStringLiteral("gharardad")).toString(), QStringLiteral("103"));
        QCOMPARE(grid.currentIndex().row(), 2);
        QVERIFY(grid.selectionModel()->isSelected(grid.currentIndex()));
    }

    // Names in Persian order from the menu: پ چ ژ گ in their places (their
    // character codes lie beyond those of the letters they precede), the
    // Arabic and Persian forms of kaf and yeh alike, and no name last for
    // its Persian yeh or kaf.
    void orderMenuOrdersNamesInPersianOrder()
    {
        // The names are stored out of order, with both the Arabic and the Persian forms of kaf and
        // yeh among them.
        const QStringList stored{
            QStringLiteral("یزدان"), QStringLiteral("گلاره"), QStringLiteral("كاوه"), QStringLiteral("ژاله"),
            QStringLiteral("چنگيز"), QStringLiteral("تقي"),  QStringLiteral("پرويز"), QStringLiteral("بابک"),
            QStringLiteral("سارا"),  QStringLiteral("کاوه"), QStringLiteral("جواد"),  QStringLiteral("يزدان"),
            QStringLiteral("آرش"),
        };
        for (int i = 0; i < stored.size(); ++i)
            insert(QString::number(101 + i), stored[i], qlonglong(i));
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        QAction *byName = grid.addOrderItem(QStringLiteral("ترتيب شركت"), QStringLiteral("onvan_sherkat"));
        show(grid);
        // Triggering the action orders the rows without opening the menu.
        byName->trigger();
        QCOMPARE(shownColumn(model, 1),
                 (QStringList{QStringLiteral("آرش"), QStringLiteral("بابک"), QStringLiteral("پرويز"),
                              QStringLiteral("تقي"), QStringLiteral("جواد"), QStringLiteral("چنگيز"),
                              QStringLiteral("ژاله"), QStringLiteral("سارا"),
                              QStringLiteral("كاوه"), QStringLiteral("کاوه"), // alike: in the order read
                              QStringLiteral("گلاره"), QStringLiteral("یزدان"), QStringLiteral("يزدان")}));
    }

    void choosingRowMovesCurrentRow_data()
    {
        QTest::addColumn<bool>("wholeRow");
        QTest::newRow("cell selection") << false;
        QTest::newRow("whole row selection") << true;
    }

    void choosingRowMovesCurrentRow()
    {
        QFETCH(bool, wholeRow);
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        // The selection mode decides only whether a whole row is selected; the record set moves
        // either way.
        grid.setWholeRowSelection(wholeRow);
        show(grid);
        grid.refresh();
        // The spy is attached after refresh, so only the click's move is counted.
        QSignalSpy moved(&grid, &DataGrid::rowChanged);

        // Row 3 is contract 104, the fourth inserted.
        clickRow(grid, 3, 1);
        QCOMPARE(rs.position(), 3);
        QCOMPARE(rs.value(QStringLiteral("gharardad")).toString(), QStringLiteral("104"));
        QCOMPARE(moved.count(), 1);
        // rowChanged carries the new row index.
        QCOMPARE(moved.takeFirst().at(0).toInt(), 3);
        QCOMPARE(grid.selectionModel()->isRowSelected(3, QModelIndex()), wholeRow);

        // The Up arrow moves the grid's current row, and the record set follows it.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(rs.position(), 2);

        // The record set moved by itself (a search): refresh shows its row.
        QVERIFY(rs.locate(QStringLiteral("gharardad"), QStringLiteral("105")));
        grid.refresh();
        // Refresh moves the current index to the record set's row but keeps the column last
        // chosen, column 1.
        QCOMPARE(grid.currentIndex().row(), 4);
        QCOMPARE(grid.currentIndex().column(), 1);
    }

    void clickWhileEditingStaysOnEditedRow()
    {
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        show(grid);
        clickRow(grid, 1);
        // edit() puts the record set into editing on row 1.
        QVERIFY(rs.edit().ok());
        // While editing, a click on another row is refused, so the record set and the grid both
        // stay on row 1.
        clickRow(grid, 3);
        QCOMPARE(rs.position(), 1);
        QCOMPARE(grid.currentIndex().row(), 1);
        // After cancel, the same click moves the row again.
        rs.cancel();
        clickRow(grid, 3);
        QCOMPARE(rs.position(), 3);
    }

    void rowsAreBandedAndSelectionIsGreen()
    {
        insertSample();
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        // visualRect already follows the right-to-left layout, so the sampling below needs no
        // mirroring.
        QCOMPARE(grid.layoutDirection(), Qt::RightToLeft);
        for (int c = 0; c < model.columnCount(); ++c)
            grid.setColumnWidth(c, 200);
        show(grid);
        clickRow(grid, 2, 1);
        QCOMPARE(rs.position(), 2);
        // The style shades the focused cell a little; read the colours themselves.
        grid.clearFocus();

        // One grab of the viewport, taken after the selection is made, is read for every cell.
        const QImage shot = grid.viewport()->grab().toImage();
        // A point in the empty part of a cell, away from the text and the grid lines.
        auto colourAt = [&](int row, int column) {
            const QRect cell = grid.visualRect(model.index(row, column));
            return QColor(shot.pixel(cell.left() + 4, cell.center().y()));
        };
        QCOMPARE(colourAt(0, 1), RecordSetModel::kOddRowColour);  // first row
        QCOMPARE(colourAt(1, 1), RecordSetModel::kEvenRowColour); // second row
        QCOMPARE(colourAt(2, 0), RecordSetModel::kOddRowColour);  // third row, beside the chosen cell
        QCOMPARE(colourAt(3, 1), RecordSetModel::kEvenRowColour);
        QCOMPARE(colourAt(2, 1), DataGrid::kSelectedColour);      // the chosen cell
    }

    void copesWithHundredThousandRows()
    {
        // A recursive CTE inserts 100000 rows in one statement, with contract i as text and amount
        // i * 1000.
        const Status st = m_t->db().exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO seporde (gharardad, onvan_sherkat, mablagh_seporde) "
            "SELECT CAST(i AS TEXT), 'شركت', i * 1000 FROM n"));
        QVERIFY2(st.ok(), qPrintable(st.message()));
        RecordSet rs(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(rs.open().ok());
        RecordSetModel model(rs, columns());
        DataGrid grid(model);
        show(grid);
        QCOMPARE(model.rowCount(), 100000);
        // Contract 100000 is the last row, index 99999, and its amount of 100000000 shows grouped.
        QVERIFY(rs.locate(QStringLiteral("gharardad"), QStringLiteral("100000")));
        grid.refresh();
        QCOMPARE(grid.currentIndex().row(), 99999);
        // The grid must scroll so that the current row's centre lies inside the viewport.
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex()).center()));
        QCOMPARE(model.index(99999, 2).data().toString(), QStringLiteral("100,000,000"));
        // The row just above, visible after that scroll, can be clicked, and the click moves the
        // record set to contract 99999.
        clickRow(grid, 99998);
        QCOMPARE(rs.value(QStringLiteral("gharardad")).toString(), QStringLiteral("99999"));
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
