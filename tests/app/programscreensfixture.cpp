/*
 * Helpers for the program-screen tests: reading stored rows as text, normalising report text,
 * finding and clicking cells and writing test images. The fixture keeps one logged-in program per
 * engine and user across tests. shared() reuses it while its key matches and its main window is
 * visible, and gives each caller fresh scripted messages; closeLeftovers and finishTestCase remove
 * what a test left behind.
 */
#include "programscreensfixture.h"

#include "categorymenu.h"
#include "database.h"
#include "mainwindow.h"
#include "reportpreview.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace ProgramScreens {

QStringList query(Database &db, const QString &sql, const QVariantList &binds)
{
    QStringList out;
    // Each row becomes its column values joined by '|', e.g. a row of 7 and "x" gives "7|x"; a
    // failing statement adds an "ERROR: " line instead of stopping, so the failure shows in the
    // compared list.
    const Status st = db.exec(sql, binds, [&](const QSqlQuery &q) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(u'|');
    });
    if (!st.ok())
        out << QStringLiteral("ERROR: ") + st.message();
    return out;
}

QString plain(QString text)
{
    for (QChar &c : text) {
        // Both ranges of Arabic-script digits become ASCII digits, so U+06F1 followed by U+06F4
        // gives "14"; every other character is kept.
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar(u'0' + (c.unicode() - 0x06F0));
        else if (c.unicode() >= 0x0660 && c.unicode() <= 0x0669)
            c = QChar(u'0' + (c.unicode() - 0x0660));
    }
    return text;
}

bool shows(const QString &pdf, const QString &text)
{
    if (pdf.contains(text))
        return true;
    // Next tries the words in reverse order, so "a b c" is also found as "c b a".
    QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    std::reverse(words.begin(), words.end());
    if (pdf.contains(words.join(u' ')))
        return true;
    QStringList parts = text.split(u'/');
    std::reverse(parts.begin(), parts.end());
    // Last, the slash-separated parts reversed, "x/y/z" as "z/y/x"; text without a slash has
    // nothing more to try.
    return parts.size() > 1 && pdf.contains(parts.join(u'/'));
}

QString previewText(ReportPreview &preview)
{
    QString text;
    for (int p = 0; p < preview.pageCount(); ++p)
        text += preview.document().getAllText(p).text() + u'\n';
    return plain(text);
}

int columnOf(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    // -1 when no header matches exactly; rowShowing below likewise returns the first exact match
    // or -1.
    return -1;
}

int rowShowing(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, column).data().toString() == text)
            return r;
    return -1;
}

void clickCell(QAbstractItemView *view, int row, int column)
{
    const QModelIndex cell = view->model()->index(row, column);
    // Scrolled first so that the cell's visual rectangle lies inside the viewport the click is
    // sent to.
    view->scrollTo(cell);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
}

void selectAll(QWidget *box)
{
    box->setFocus();
    ProgramDriver::key(box, Qt::Key_A, Qt::ControlModifier);
}

bool writeImage(const QString &path, const QSize &size, const char *format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x33, 0x99, 0x66));
    return image.save(path, format);
}

} // namespace ProgramScreens

using namespace ProgramScreens;

bool *ProgramScreensFixture::flag()
{
    // Each call adds a new false flag and hands out its address, for use as whenShown's done.
    m_flags.push_back(false);
    return &m_flags.back();
}

std::unique_ptr<ProgramDriver> ProgramScreensFixture::started(const QString &engine, const QString &user)
{
    m_why.clear();
    auto program = ProgramDriver::start(engine, &m_why);
    // A program whose log-in does not reach the main window is dropped, with m_why saying so.
    if (program && !program->logIn(user, kPassword)) {
        m_why = QStringLiteral("the log-in of %1 did not show the main window").arg(user);
        program.reset();
    }
    return program;
}

ProgramDriver *ProgramScreensFixture::shared(const QString &engine, const QString &user)
{
    // Another test's program hides every window as it goes: start afresh then.
    if (m_shared && !m_shared->screens().main()->isVisible())
        m_sharedFor.clear();
    // The key is engine and user joined by '|', e.g. "sqlite|admin"; a different key, or one
    // cleared above, destroys the old driver before the new one starts.
    if (m_sharedFor != engine + u'|' + user) {
        m_shared.reset();
        m_sharedFor.clear();
        m_shared = started(engine, user);
        if (m_shared)
            m_sharedFor = engine + u'|' + user;
    }
    if (m_shared)
        m_shared->messages() = ScriptedMessages();
    return m_shared.get();
}

QPushButton *ProgramScreensFixture::anyMenuButton(ProgramDriver &program, Shell::Command command)
{
    // Unlike ProgramDriver::menuButton, this opens no group and ignores visibility: it returns the
    // first button in the menu with the command's caption.
    for (const Shell::Category &category : Shell::categories())
        for (const Shell::Item &item : category.items)
            if (item.command == command)
                for (QPushButton *b : program.screens().main()->categoryMenu().findChildren<QPushButton *>())
                    if (b->text() == item.caption)
                        return b;
    return nullptr;
}

QLabel *ProgramScreensFixture::picture(ProgramDriver &program)
{
    return program.screens().main()->findChild<QLabel *>(QStringLiteral("picture"));
}

void ProgramScreensFixture::startTestCase()
{
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

// The timers deleted match those that watch creates; dialogs go through leave, while other windows
// such as the main window stay.
void ProgramScreensFixture::closeLeftovers()
{
    // A script that never ran (its window did not show) must not run in the next test.
    for (QTimer *t : qApp->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        if (t->objectName().isEmpty() && t->interval() == 10)
            delete t;
    // What a failed script left open goes, the main windows stay.
    for (QWidget *w : ProgramDriver::openWindows(nullptr))
        if (qobject_cast<QDialog *>(w))
            ProgramDriver::leave(w);
}

void ProgramScreensFixture::finishTestCase()
{
    // The shared program goes first, then every remaining top-level window is hidden.
    m_shared.reset();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
}
