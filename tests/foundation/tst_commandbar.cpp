/*
 * Tests CommandBar on a small window, which holds a line edit and the bar with two browse buttons,
 * F5 and Esc, plus the bar's own save and cancel pair. Screen builds that window and counts each
 * save, cancel, new and exit call. The tests switch the bar between browsing and editing, show and
 * activate the window, and then check which bar is visible. They also check which counter a key
 * raises when pressed in the line edit, and the colour a button's face takes under the pointer.
 */
#include "commandbar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// What the bar pair does on a window: one bar at a time, keys live only
// while their bar is shown, the button under the pointer turns yellow.
class TestCommandBar : public QObject
{
    Q_OBJECT

private:
    struct Screen
    {
        // Declared first so it is destroyed last; the layout makes entry and bar its children, and
        // the window deletes them.
        QWidget window;
        QLineEdit *entry = new QLineEdit;
        CommandBar *bar = new CommandBar;
        QPushButton *newButton = nullptr;
        QPushButton *exitButton = nullptr;
        int saves = 0;
        int cancels = 0;
        int news = 0;
        int exits = 0;

        Screen()
        {
            auto *layout = new QVBoxLayout(&window);
            layout->addWidget(entry);
            layout->addWidget(bar);
            // addBrowseButton returns the button it made, which the tests hide, disable or hover.
            // Each press raises one counter through the lambda.
            newButton = bar->addBrowseButton(QStringLiteral("F5 جديد"), QKeySequence(Qt::Key_F5), [this] { ++news; });
            exitButton = bar->addBrowseButton(QStringLiteral("Esc خروج"), QKeySequence(Qt::Key_Escape),
                                              [this] { ++exits; });
            // No context object is given; the connections end when the bar, a child of the window,
            // is deleted with the Screen.
            QObject::connect(bar, &CommandBar::saveRequested, [this] { ++saves; });
            QObject::connect(bar, &CommandBar::cancelRequested, [this] { ++cancels; });
        }
    };

    static bool showActive(QWidget &window)
    {
        window.show();
        window.activateWindow();
        // Keys reach the window only once it is active, so every test that presses a key first
        // checks this result.
        return QTest::qWaitForWindowActive(&window);
    }

    static QColor faceOf(QPushButton *button)
    {
        // Reads a pixel three in from the top-left corner of a rendering of the button, which is
        // used as the colour of its face.
        return QColor(button->grab().toImage().pixel(3, 3));
    }

private Q_SLOTS:
    void setEditingSwitchesBars()
    {
        Screen s;
        QVERIFY(showActive(s.window));
        QVERIFY(s.bar->browseBar()->isVisible());
        QVERIFY(!s.bar->saveBar()->isVisible());
        QVERIFY(s.newButton->isVisible());

        // Editing hides the browse bar together with its buttons and shows the save and cancel
        // pair.
        s.bar->setEditing(true);
        QVERIFY(s.bar->isEditing());
        QVERIFY(!s.newButton->isVisible());
        QVERIFY(s.bar->saveButton()->isVisible());
        // The texts are compared exactly, blanks included.
        QCOMPARE(s.bar->saveButton()->text(), QStringLiteral(" F2 ثبت "));
        QCOMPARE(s.bar->cancelButton()->text(), QStringLiteral(" Esc انصراف"));
        // The two bars share one place.
        QCOMPARE(s.bar->saveBar()->geometry(), s.bar->browseBar()->geometry());

        s.bar->setEditing(false);
        QVERIFY(s.newButton->isVisible());
        QVERIFY(!s.bar->saveButton()->isVisible());
    }

    void keysFollowShownBar_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("key");
        // One count per action, in the order saves, cancels, news, exits.
        QTest::addColumn<QList<int>>("counts"); // saves, cancels, news, exits
        QTest::newRow("F2 while editing saves") << true << int(Qt::Key_F2) << QList<int>{1, 0, 0, 0};
        QTest::newRow("F2 while browsing does nothing") << false << int(Qt::Key_F2) << QList<int>{0, 0, 0, 0};
        QTest::newRow("Esc while editing cancels") << true << int(Qt::Key_Escape) << QList<int>{0, 1, 0, 0};
        QTest::newRow("Esc while browsing exits") << false << int(Qt::Key_Escape) << QList<int>{0, 0, 0, 1};
        QTest::newRow("F5 while browsing") << false << int(Qt::Key_F5) << QList<int>{0, 0, 1, 0};
        QTest::newRow("F5 while editing does nothing") << true << int(Qt::Key_F5) << QList<int>{0, 0, 0, 0};
    }

    void keysFollowShownBar()
    {
        QFETCH(bool, editing);
        QFETCH(int, key);
        QFETCH(QList<int>, counts);
        Screen s;
        // The mode is set before the window is shown, so the key runs against a bar that is
        // already switched.
        s.bar->setEditing(editing);
        QVERIFY(showActive(s.window));
        s.entry->setFocus();
        // The key works from any box of the window, not only from the bar.
        QTest::keyClick(s.entry, Qt::Key(key));
        // The extra parentheses are needed, because the commas inside the braces would otherwise
        // split the macro's arguments.
        QCOMPARE((QList<int>{s.saves, s.cancels, s.news, s.exits}), counts);
    }

    void disabledButtonKeyIsDead()
    {
        Screen s;
        QVERIFY(showActive(s.window));
        // A disabled button's key must not call its action, even though the button is still shown.
        s.newButton->setEnabled(false);
        QTest::keyClick(s.entry, Qt::Key_F5);
        QCOMPARE(s.news, 0);
    }

    void buttonUnderPointerTurnsYellow()
    {
        Screen s;
        QVERIFY(showActive(s.window));
        // The pointer starts on the line edit, so no button is under it. QTRY polls, since
        // repainting happens in the event loop.
        QTest::mouseMove(s.entry);
        QTRY_COMPARE(faceOf(s.newButton), CommandBar::kButtonColour);
        QTest::mouseMove(s.newButton);
        QTRY_COMPARE(faceOf(s.newButton), CommandBar::kHoverColour);
        // Only the button under the pointer changes colour; its neighbour keeps the plain colour.
        QCOMPARE(faceOf(s.exitButton), CommandBar::kButtonColour);
        QTest::mouseMove(s.entry);
        QTRY_COMPARE(faceOf(s.newButton), CommandBar::kButtonColour);
    }
};

QTEST_MAIN(TestCommandBar)
#include "tst_commandbar.moc"
