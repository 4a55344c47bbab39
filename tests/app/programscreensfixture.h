#pragma once

#include "programdriver.h"

#include <QAbstractButton>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QAbstractItemView;
class QLabel;
class QPushButton;
class ReportPreview;

// What the tests of the assembled program's screens share: the demo accounts,
// reading the database and the previews, finding cells in a grid.
namespace ProgramScreens {

inline const QString kManager = QStringLiteral("مدير");   // demo account with every right
inline const QString kReader = QStringLiteral("کاربر");   // demo account that only reads
inline const QString kPassword = QStringLiteral("1234"); // both demo accounts'

// The rows of a query, each row's values joined by '|'.
QStringList query(Database &db, const QString &sql, const QVariantList &binds = {});

// Text read back from a PDF, with Persian and Arabic digits as ASCII (the
// report fonts draw ASCII digits as Persian ones).
QString plain(QString text);

// Whether the PDF's text shows `text`. The reader gives the words of a
// right-to-left line in the order it finds them on the page, and the parts of
// a number like 1405/104 inside right-to-left text in reverse; either is fine.
bool shows(const QString &pdf, const QString &text);

QString previewText(ReportPreview &preview);

// The column of a grid by its caption; -1 when there is none.
int columnOf(const QAbstractItemModel *model, const QString &caption);

// The first row of a grid whose cell in `column` shows `text`; -1 when none.
int rowShowing(const QAbstractItemModel *model, int column, const QString &text);

void clickCell(QAbstractItemView *view, int row, int column);

void selectAll(QWidget *box);

template <class T>
QList<T *> windowsOf()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w))
            out << t;
    return out;
}

bool writeImage(const QString &path, const QSize &size, const char *format);

} // namespace ProgramScreens

// The base of the test classes that use the assembled program as a clerk
// uses it. Qt Test runs the private slots of the class derived from it; its
// initTestCase, cleanup and cleanupTestCase slots call the helpers here.
class ProgramScreensFixture : public QObject
{
protected:
    QString m_why;
    // Flags of the screens' scripts; a deque keeps each one in place.
    std::deque<bool> m_flags;
    // A program kept for the rows of one table that only read or are refused.
    std::unique_ptr<ProgramDriver> m_shared;
    QString m_sharedFor;

    bool *flag();

    std::unique_ptr<ProgramDriver> started(const QString &engine, const QString &user);

    ProgramDriver *shared(const QString &engine, const QString &user);

    // Clicks `button` and runs `script` in the window of type T it opens;
    // false when that window did not show.
    template <class T>
    bool runIn(QAbstractButton *button, std::function<void(T &)> script)
    {
        if (!button)
            return false;
        bool *done = flag();
        ProgramDriver::whenShown<T>(std::move(script), done);
        ProgramDriver::click(button);
        return QTest::qWaitFor([done] { return *done; }, 20000);
    }

    // The button of a command in the category menu, shown or not.
    static QPushButton *anyMenuButton(ProgramDriver &program, Shell::Command command);

    static QLabel *picture(ProgramDriver &program);

    // For initTestCase: the program's screens run right to left.
    static void startTestCase();
    // For cleanup: what the last test left behind goes.
    static void closeLeftovers();
    // For cleanupTestCase: the shared program goes, every window is hidden.
    void finishTestCase();
};
