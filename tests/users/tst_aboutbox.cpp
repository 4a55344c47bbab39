/*
 * Opens the about box offscreen and checks its fixed size, its lack of close and resize buttons,
 * the texts of its non-empty labels in child order, and the title's styling. A data-driven test
 * then shows the box once for each way of dismissing it: by button, by key, or by a click on a
 * named part. After each it expects the box to be hidden.
 */
#include "aboutbox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The about box, offscreen: its lines, and that any click closes it.
class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines()
    {
        AboutBox box;
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("درباره نرم افزار راوو"));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(!(box.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
        QStringList texts;
        // Labels with empty text are left out, so only labels with text take part in the
        // comparison, in findChildren order.
        for (const QLabel *l : box.findChildren<QLabel *>()) {
            if (!l->text().isEmpty())
                texts << l->text();
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("Version 1.0"), QStringLiteral("سیستم مکانیزه سپرده"),
                                     QStringLiteral("تحت شبکه"), QStringLiteral("بانک اطلاعاتي : SQL Server")}));
        const QLabel *title = box.findChild<QLabel *>(QStringLiteral("title"));
        QCOMPARE(title->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QVERIFY(title->font().bold());
        QCOMPARE(title->font().pixelSize(), 19);
        QVERIFY(box.exitButton()->isDefault());
    }

    void closes_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("exit button") << QStringLiteral("exit");
        QTest::newRow("Enter") << QStringLiteral("enter");
        QTest::newRow("the box itself") << QStringLiteral("box");
        QTest::newRow("the framed panel") << QStringLiteral("aboutPanel");
        QTest::newRow("the title") << QStringLiteral("title");
        QTest::newRow("the version line") << QStringLiteral("version");
        QTest::newRow("the free area") << QStringLiteral("credits");
    }

    void closes()
    {
        QFETCH(QString, where);
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Each row's value is either a keyword for the button, the key or the dialog itself, or
        // the object name of a child widget, which mouseClick hits at its centre by default.
        if (where == u"exit")
            box.exitButton()->click();
        else if (where == u"enter")
            QTest::keyClick(&box, Qt::Key_Return);
        else if (where == u"box")
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(box.findChild<QWidget *>(where), Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
