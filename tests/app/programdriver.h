#pragma once

#include "clock.h"
#include "fileopener.h"
#include "messages.h"
#include "program.h"
#include "shell.h"
#include "testdatabase.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;

// The desktop program started as main() starts it (Program: the settings
// file from the program's folder, the site files from the working folder,
// the start-up window, the log-in screen, every screen over the real
// workstation and database), then used only through its widgets: clicks,
// typed text, Enter, function keys. Questions and notices go to scripted
// messages, files the letters write to a recording opener.
//
// Most screens run their own event loop while they are open, as a clerk
// sees them: a command's click returns only when its screen has closed. A
// test therefore says first what it will do in the screen (whenShown), then
// clicks the command.
class ProgramDriver
{
public:
    // Starts the program on a new database with the demo data, on "sqlite" or
    // "postgresql", and waits for the log-in screen. Null with *why on failure.
    static std::unique_ptr<ProgramDriver> start(const QString &engine, QString *why);
    // The same with `shown` as the program's message service instead of the
    // scripted one (the desktop's real message boxes, for what only they show).
    static std::unique_ptr<ProgramDriver> start(const QString &engine, Messages &shown, QString *why);
    // A second workstation on the same database (its own program folder, site files and messages).
    std::unique_ptr<ProgramDriver> startAnother(QString *why) const;
    ~ProgramDriver();

    Screens &screens() { return m_program->screens(); }
    Workstation &ws() { return *screens().workstation(); }
    // The test's own connection to the database, for checking what was stored.
    Database &db() { return m_data->db(); }
    ScriptedMessages &messages() { return m_messages; }
    RecordingFileOpener &opener() { return m_opener; }
    // A folder for the files a test writes.
    QString filePath(const QString &name) const { return m_work.filePath(name); }
    // The administration code of this program's settings file, made afresh
    // for each program (the example file leaves it empty).
    const QString &administrationCode() const { return m_administrationCode; }

    // Types the name and password into the log-in screen and presses Enter;
    // true once the main window shows.
    // `waitMs`: how long to wait for the main window (short where a refusal is expected).
    bool logIn(const QString &name, const QString &password, int waitMs = 10000);

    // The button of a command in the main window's menu (its group opened
    // first, as a clerk does) or in the toolbox.
    QAbstractButton *menuButton(Shell::Command command);
    QAbstractButton *toolboxButton(Shell::Command command);

    // Runs `script` on the next visible window that `match` accepts, as whenShown does.
    static void watch(std::function<bool(QWidget *)> match, std::function<void(QWidget *)> script, bool *done);

    // Runs `script` on the next window of type T that shows, from inside its
    // own event loop, then leaves it as a clerk does (Esc, then its close)
    // if the script did not. `done` is set once the script has run.
    template <class T>
    static void whenShown(std::function<void(T &)> script, bool *done = nullptr)
    {
        watch([](QWidget *w) { return qobject_cast<T *>(w) != nullptr; },
              [script](QWidget *w) { script(*qobject_cast<T *>(w)); }, done);
    }

    // Typing as the keyboard does it, Persian letters too: one key event per character.
    static void type(QWidget *widget, const QString &text);
    static void key(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void click(QAbstractButton *button);
    // Presses Esc in `window` until it hides (at most a few times).
    static void leave(QWidget *window);
    // Every visible top-level window but the main one.
    static QList<QWidget *> openWindows(const QWidget *except);

    // With DEPOSIT_SCREENSHOTS=FOLDER a window is saved as FOLDER/NAME as well.
    static void snapshot(QWidget &window, const QString &name);

private:
    ProgramDriver() = default;
    bool startOn(const QString &engine, QString *why);
    bool startProgram(const QString &connection, QString *why);

    QString m_administrationCode = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FixedClock m_clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ScriptedMessages m_messages;
    Messages *m_shown = &m_messages;
    RecordingFileOpener m_opener;
    std::shared_ptr<TestDatabase> m_data;
    QTemporaryDir m_programFolder;
    QTemporaryDir m_work;
    std::unique_ptr<Program> m_program;
};
