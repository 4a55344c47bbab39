/*
 * Runs the desktop program against a fresh test database and drives it through its widgets. start
 * and startOn make the database and load the demo data. startProgram then writes the settings file
 * into a temporary program folder and the site files into a temporary working folder, starts
 * Program and waits for the log-in screen; startAnother repeats only that last step on the same
 * database. The rest find widgets and send keys and clicks, while watch arms a timer that runs a
 * script in the next matching window and then leaves it.
 */
#include "programdriver.h"

#include "categorymenu.h"
#include "demodata.h"
#include "loginscreen.h"
#include "mainwindow.h"
#include "startupwindow.h"
#include "workstation.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only when the file opened and every byte was written; missing parent folders are made
    // first.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The installation's settings as an office writes them: the example file,
// with the cheapest password hashes (the demo accounts are hashed that way
// too), an administration code of its own and a site "office" whose
// server-name file holds the whole string.
QByteArray settingsFile(const QString &administrationCode, QString *why)
{
    QFile example(QStringLiteral(DEPOSIT_SOURCE_DIR "/config/deposit.ini.example"));
    if (!example.open(QIODevice::ReadOnly)) {
        *why = example.fileName() + QStringLiteral(": ") + example.errorString();
        return {};
    }
    QByteArray text = example.readAll();
    // Each replace fills a key only where it stands on its own line with an empty value; where no
    // such line exists the text is left unchanged, with no error.
    text.replace("\npasswordHashCost=\n", "\npasswordHashCost=minimum\n");
    text.replace("\nadministrationCode=\n", QByteArray("\nadministrationCode=" + administrationCode.toUtf8() + "\n"));
    text.replace("\nsiteCaption1=\n", "\nsiteCaption1=اداره کل امور مالی استان (آزمون)\n");
    // The appended site section is the one the working folder's id.txt names, and its server-name
    // file is the server.txt that startProgram fills with the whole connection string.
    text += "\n[office]\nserverNameFile=server.txt\nconnectionPrefix=\ncaption=\"{siteCaption1}\"\n"
            "pictureFolderFile=\"data\\\\image.txt\"\n";
    return text;
}

} // namespace

std::unique_ptr<ProgramDriver> ProgramDriver::start(const QString &engine, QString *why)
{
    std::unique_ptr<ProgramDriver> d(new ProgramDriver);
    // On failure the half-made driver is destroyed here and null returned, with *why set by
    // startOn.
    return d->startOn(engine, why) ? std::move(d) : nullptr;
}

std::unique_ptr<ProgramDriver> ProgramDriver::start(const QString &engine, Messages &shown, QString *why)
{
    std::unique_ptr<ProgramDriver> d(new ProgramDriver);
    d->m_shown = &shown;
    return d->startOn(engine, why) ? std::move(d) : nullptr;
}

bool ProgramDriver::startOn(const QString &engine, QString *why)
{
    m_data = TestDatabase::create(engine, why);
    if (!m_data)
        return false;
    const Status loaded = DemoData::load(m_data->db(), m_clock, {QStringLiteral("1234"), PasswordHash::minimum()});
    if (!loaded.ok()) {
        *why = loaded.message();
        return false;
    }
    return startProgram(m_data->connection().text(), why);
}

std::unique_ptr<ProgramDriver> ProgramDriver::startAnother(QString *why) const
{
    std::unique_ptr<ProgramDriver> d(new ProgramDriver);
    // Shares the test database through the shared pointer, so it outlives whichever driver goes
    // first; folders, clock and messages are this driver's own.
    d->m_data = m_data;
    if (!d->startProgram(m_data->connection().text(), why))
        return nullptr;
    return d;
}

bool ProgramDriver::startProgram(const QString &connection, QString *why)
{
    const QByteArray settings = settingsFile(m_administrationCode, why);
    if (settings.isEmpty())
        return false;
    const QDir work(m_work.path());
    if (!writeFile(QDir(m_programFolder.path()).filePath(SiteSettings::kFileName), settings)
        || !writeFile(work.filePath(QStringLiteral("id.txt")), "office")
        || !writeFile(work.filePath(QStringLiteral("server.txt")), connection.toUtf8())
        || !writeFile(work.filePath(QStringLiteral("data/image.txt")), "pictures/")) {
        *why = QStringLiteral("cannot write the program's files");
        return false;
    }
    QDir().mkpath(work.filePath(QStringLiteral("pictures")));
    m_program = std::make_unique<Program>(m_programFolder.path(), work,
                                          Program::Services{m_clock, *m_shown, m_opener});
    m_program->start();
    QElapsedTimer waited;
    waited.start();
    // Polls in 20 ms steps for up to 15 s, giving up at once when the start-up window reaches
    // Stuck and reporting the scripted messages gathered so far.
    while (!(screens().login() && screens().login()->isVisible()) && waited.elapsed() < 15000) {
        QTest::qWait(20);
        if (screens().startup().phase() == StartupWindow::Phase::Stuck) {
            *why = QStringLiteral("start-up stopped: ") + m_messages.texts().join(QStringLiteral(" | "));
            return false;
        }
    }
    // Checked again because the loop also ends when the time runs out.
    if (!screens().login() || !screens().login()->isVisible()) {
        *why = QStringLiteral("the log-in screen did not show");
        return false;
    }
    return true;
}

ProgramDriver::~ProgramDriver()
{
    // Whatever a failed test left open is closed before the program goes.
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    m_program.reset();
}

bool ProgramDriver::logIn(const QString &name, const QString &password, int waitMs)
{
    LoginScreen *login = screens().login();
    if (!login || !login->isVisible())
        return false;
    // Both boxes are emptied so that text from an earlier attempt does not join the new one.
    login->passwordBox()->clear();
    login->userBox()->clear();
    login->userBox()->setFocus();
    type(login->userBox(), name);
    key(login->userBox(), Qt::Key_Return); // the name is checked; the password box takes the focus
    // The log-in window's own focus (hasFocus() also needs the window to be
    // the active one, which the offscreen platform may not make it).
    if (!QTest::qWaitFor([&] { return login->focusWidget() == login->passwordBox(); }, 2000))
        login->passwordBox()->setFocus();
    type(login->passwordBox(), password);
    key(login->passwordBox(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return screens().main()->isVisible(); }, waitMs);
}

QAbstractButton *ProgramDriver::menuButton(Shell::Command command)
{
    CategoryMenu &menu = screens().main()->categoryMenu();
    const QList<Shell::Category> &categories = Shell::categories();
    // Only the first category holding the command is searched: null there means no visible button
    // with its caption after opening that group, even if a later category lists the command too.
    for (int c = 0; c < categories.size(); ++c) {
        for (const Shell::Item &item : categories[c].items) {
            if (item.command != command)
                continue;
            if (!menu.isOpen(c))
                click(menu.header(c));
            for (QPushButton *b : menu.findChildren<QPushButton *>())
                if (b->text() == item.caption && b->isVisible())
                    return b;
            return nullptr;
        }
    }
    return nullptr;
}

QAbstractButton *ProgramDriver::toolboxButton(Shell::Command command)
{
    auto *strip = screens().main()->findChild<QFrame *>(QStringLiteral("toolbox"));
    if (!strip)
        return nullptr;
    // Matching is by caption, so the first toolbox item with the command decides which button text
    // is sought.
    for (const Shell::Item &item : Shell::toolbox())
        if (item.command == command)
            for (QPushButton *b : strip->findChildren<QPushButton *>())
                if (b->text() == item.caption)
                    return b;
    return nullptr;
}

void ProgramDriver::watch(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> script, bool *done)
{
    if (done)
        *done = false;
    // Parented to the application so it outlives any window; closeLeftovers finds pending ones by
    // this parent, an empty object name and the 10 ms interval.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, match, script, done] {
        QWidget *found = nullptr;
        QWidget *modal = QApplication::activeModalWidget();
        // An active modal dialog that matches is taken before any other matching top-level window.
        if (modal && modal->isVisible() && match(modal))
            found = modal;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!found && w->isVisible() && match(w))
                found = w;
        if (!found)
            return;
        // Stopped before the wait and the script, which spin nested event loops in which this
        // timer would otherwise fire again.
        timer->stop();
        timer->deleteLater();
        // Guarded because the window may be deleted during the wait or the script.
        QPointer<QWidget> window(found);
        QTest::qWait(20); // let it finish showing, as a clerk's first key would
        if (window && window->isVisible())
            script(window);
        if (done)
            *done = true;
        if (window && window->isVisible())
            leave(window);
    });
    timer->start();
}

void ProgramDriver::type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Printable ASCII goes through keyClick, which sets a key code; any other character, such
        // as a Persian letter, is sent as a press and release with key 0 and the character as
        // text.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(widget, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
    QCoreApplication::processEvents();
}

void ProgramDriver::key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();
}

void ProgramDriver::click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

void ProgramDriver::leave(QWidget *window)
{
    QPointer<QWidget> w(window);
    // Up to four Esc presses, each sent to the focused widget when it belongs to this window and
    // otherwise to the window itself, with 10 ms between them.
    for (int i = 0; i < 4 && w && w->isVisible(); ++i) {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != w)
            target = w;
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::qWait(10);
    }
    // A window still open is rejected if it is a dialog and closed otherwise; whatever is still
    // visible after that is hidden.
    if (w && w->isVisible()) {
        if (auto *dialog = qobject_cast<QDialog *>(w.data()))
            dialog->done(QDialog::Rejected);
        else
            w->close();
    }
    if (w && w->isVisible())
        w->hide();
}

QList<QWidget *> ProgramDriver::openWindows(const QWidget *except)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != except && w->isWindow() && !w->inherits("QMenu") && !w->inherits("SaveProgress"))
            out << w;
    return out;
}

void ProgramDriver::snapshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("DEPOSIT_SCREENSHOTS");
    // Without the variable nothing is saved, and the 600 ms wait is skipped too.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QTest::qWait(600); // a preview draws its pages after it shows
    window.grab().save(QDir(folder).filePath(name));
}
