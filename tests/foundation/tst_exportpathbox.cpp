/*
 * Tests ExportPathBox: the paper or spreadsheet choice and its kindChanged signal, the starting
 * labels and state, and the browse button that asks Messages for a save path. SaveFileAnswers
 * stands in for the dialogs. Every question other than chooseSaveFile gets a fixed empty or
 * negative answer. chooseSaveFile takes the next queued answer and records the filter it was
 * given.
 */
#include "exportpathbox.h"
#include "messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers the save-file question from a queue and remembers the filter asked for.
class SaveFileAnswers final : public Messages
{
public:
    void inform(const QString &) override {}
    void error(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    std::optional<QString> inputText(const QString &, const QString &, bool) override { return std::nullopt; }
    QString chooseOpenFile(const QString &, const QString &) override { return {}; }
    // An empty queue gives an empty string, as a cancelled dialog does.
    QString chooseSaveFile(const QString &, const QString &filter) override
    {
        filters << filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

    // answers is taken from the front; filters gains one entry for each save dialog opened.
    QStringList answers;
    QStringList filters;
};

} // namespace

// The report kind choice and path box shared by the two treasury letters.
class TestExportPathBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsOnPaper()
    {
        SaveFileAnswers messages;
        ExportPathBox box(messages);
        QCOMPARE(box.paperButton()->text(), QStringLiteral("عادی"));
        QCOMPARE(box.spreadsheetButton()->text(), QStringLiteral("Excel"));
        QCOMPARE(box.pathLabel()->text(), QStringLiteral("مسير  : "));
        QVERIFY(box.paperButton()->isChecked());
        QCOMPARE(box.kind(), ExportPathBox::Kind::Paper);
        // The path box lays out left to right, whatever the direction around it.
        QCOMPARE(box.pathEdit()->layoutDirection(), Qt::LeftToRight);
        QVERIFY(box.path().isEmpty());
    }

    void kindFollowsTheButtons()
    {
        SaveFileAnswers messages;
        ExportPathBox box(messages);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changed(&box, &ExportPathBox::kindChanged);
        QTest::mouseClick(box.spreadsheetButton(), Qt::LeftButton);
        QCOMPARE(box.kind(), ExportPathBox::Kind::Spreadsheet);
        QTest::mouseClick(box.paperButton(), Qt::LeftButton);
        QCOMPARE(box.kind(), ExportPathBox::Kind::Paper);
        // One signal per click, each carrying the new kind.
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[0][0].value<ExportPathBox::Kind>(), ExportPathBox::Kind::Spreadsheet);
        QCOMPARE(changed[1][0].value<ExportPathBox::Kind>(), ExportPathBox::Kind::Paper);
    }

    // Whatever the dialog answers goes into the box, a cancel included.
    void browse_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("answer");
        QTest::newRow("file chosen") << QString() << QStringLiteral("/home/office/letters/1404-03");
        QTest::newRow("cancelled on first use") << QString() << QString();
        // An empty answer replaces the earlier path, so a cancel clears the box.
        QTest::newRow("cancelled later empties the box") << QStringLiteral("/home/office/old") << QString();
    }

    void browse()
    {
        QFETCH(QString, before);
        QFETCH(QString, answer);
        SaveFileAnswers messages;
        messages.answers << answer;
        ExportPathBox box(messages);
        box.setPath(before);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::mouseClick(box.browseButton(), Qt::LeftButton);
        QCOMPARE(box.path(), answer);
        // Exactly one dialog was opened, and it was given an empty filter.
        QCOMPARE(messages.filters, QStringList{QString()});
    }
};

QTEST_MAIN(TestExportPathBox)
#include "tst_exportpathbox.moc"
