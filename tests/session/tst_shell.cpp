/*
 * Tests the Shell's window-free decisions against a real SQLite test database, a fixed clock and
 * scripted message answers. Each test calls setUpSite to build a temporary site folder and connect
 * a Workstation. It then calls logIn to load a user into that workstation before constructing a
 * Shell over it. An ordinary user gets a new user_pas row; the maintenance name gets none.
 * Assertions read the row back through RecordSet to see what the Shell stored, and read
 * ScriptedMessages to see what it showed or asked. cleanup drops workstation, database and folder
 * after every test function.
 */
#include "clock.h"
#include "messages.h"
#include "passwordhash.h"
#include "recordset.h"
#include "shell.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Name that logIn treats as the maintenance account: it gets no user_pas row and an id of -1.
const QString kMaintenance = QStringLiteral("مدير سيستم");
const QString kClerk = QStringLiteral("كاربر نمونه");
const QString kClerkUnit = QStringLiteral("شهرستان نمونه");
// Stored in the site settings by setUpSite and typed back as a scripted answer in
// userAdministration to open the accounts screen.
const QString kAdministrationCode = QStringLiteral("12345_67");
const QString kFolder = QStringLiteral("pictures\\");

// Given to FixedClock so the time panel text is exact; the date panel is taken from the masolin
// row inserted in setUpSite, not from this clock.
const QDateTime kNow(QDate(2016, 4, 24), QTime(9, 30, 5));

// Creates any missing parent folders first so nested paths like data/database.txt can be written,
// then truncates whatever file was there.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// For the form "hash" returns a hash at the minimum cost, the same cost setUpSite configures; any
// other form returns the password as plain text, as an older database would hold it.
QString storedPasswordFor(const QString &plain, const QString &form)
{
    if (form == u"hash")
        return PasswordHash::hash(plain, PasswordHash::minimum());
    return plain;
}

} // namespace

// The main window's decisions, without the window: status texts, the
// background picture, picture browse, user administration and exit.
class TestShell : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestDatabase> m_data;
    FixedClock m_clock{kNow};
    // Replaced with a fresh object in setUpSite before connecting, so inputs, answers and shown
    // texts never carry over from an earlier data row.
    ScriptedMessages m_messages;
    std::unique_ptr<Workstation> m_ws;

    // A working folder with the site files, a database with the organisation
    // row, and a workstation connected to it.
    void setUpSite(const QString &administrationCode = kAdministrationCode)
    {
        // A fresh folder per setUpSite call, so every data row starts without pictures or site
        // files of the previous row.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QString why;
        // SQLite only: the site names an SQLite file; the shell's SQL is RecordSet's, run on all engines in tst_recordset.
        m_data = TestDatabase::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(m_data, qPrintable(why));
        // This masolin row supplies the text the date panel is expected to show.
        QVERIFY(m_data->db()
                    .exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES (?, ?)"),
                          {QStringLiteral("95"), QStringLiteral("1395/02/05")})
                    .ok());
        // id.txt names the site "local", which must match the site added to the settings below.
        write(m_dir->filePath(QStringLiteral("id.txt")), "local");
        // The database file holds only the Data Source value; the site's connection prefix is put
        // before it to form the connection string.
        write(m_dir->filePath(QStringLiteral("data/database.txt")),
              m_data->connection().value(QStringLiteral("Data Source")).toUtf8());
        write(m_dir->filePath(QStringLiteral("data/image.txt")), kFolder.toUtf8());

        SiteSettings settings;
        settings.addSite({QStringLiteral("local"), QStringLiteral("data/database.txt"),
                          QStringLiteral("Provider=SQLite;Data Source="), QStringLiteral("اداره نمونه"),
                          QStringLiteral("data/image.txt")});
        // Taking the code as a parameter lets one userAdministration row run with no
        // administration code configured.
        settings.setValue(SiteSettings::kAdministrationCode, administrationCode);
        settings.setValue(SiteSettings::kPasswordHashCost, QStringLiteral("minimum"));
        m_messages = ScriptedMessages();
        // The temporary folder is passed as the site folder, so relative paths in the settings and
        // picture paths resolve inside it.
        QVERIFY(Workstation::connect({m_clock, m_messages, settings, QDir(m_dir->path())}, &m_ws).ok());
    }

    // Appends a user_pas row in the clerk's unit and returns the ID assigned on post, or -1 if
    // opening, appending or posting fails; the results of setValue are not checked.
    int addAccount(const QString &name, const QString &password, const QString &image = QString())
    {
        RecordSet rows(m_data->db(), QStringLiteral("user_pas"));
        if (!rows.open().ok() || !rows.append().ok())
            return -1;
        (void)rows.setValue(QStringLiteral("user name"), name);
        (void)rows.setValue(QStringLiteral("password"), password);
        (void)rows.setValue(QStringLiteral("shahrstan"), kClerkUnit);
        (void)rows.setValue(QStringLiteral("image"), image);
        if (!rows.post().ok())
            return -1;
        return rows.value(QStringLiteral("ID")).toInt();
    }

    // Snapshot of every field of the row with that ID; empty when the table cannot be opened or no
    // row has the ID, which is how exitQuestions can compare before and after.
    QHash<QString, QVariant> account(int id) const
    {
        QHash<QString, QVariant> out;
        RecordSet rows(m_data->db(), QStringLiteral("user_pas"));
        if (rows.open().ok() && rows.locate(QStringLiteral("ID"), id)) {
            for (const FieldDef &f : rows.fields())
                out.insert(f.name, rows.value(f.name));
        }
        return out;
    }

    // Logs `name` in; the maintenance name has no account row.
    int logIn(const QString &name, bool overridePassword, const QString &password = QStringLiteral("pass1"),
              const QString &image = QString())
    {
        // The maintenance name gets id -1 and an empty account hash; any other name first gets a
        // stored row whose fields are loaded into the user.
        const int id = name == kMaintenance ? -1 : addAccount(name, password, image);
        m_ws->user().set(name, id, id < 0 ? QHash<QString, QVariant>() : account(id), QStringLiteral("PC1"),
                         overridePassword);
        return id;
    }

    // Creates pictures/1.jpg up to pictures/<upTo>.jpg; the content only has to exist, it is never
    // decoded.
    void writePictures(int upTo)
    {
        for (int n = 1; n <= upTo; ++n)
            write(m_dir->filePath(QStringLiteral("pictures/%1.jpg").arg(n)), "jpeg");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sets the default locale so the time panel's digits come out in the form the expected
        // strings use.
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    }

    // Releases the workstation before the database and the database before the folder that holds
    // its files.
    void cleanup()
    {
        m_ws.reset();
        m_data.reset();
        m_dir.reset();
    }

    void statusTextsAndBackground_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overridePassword");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("picture");

        // The maintenance row keeps the central unit and the default picture even though logIn
        // passes pictures\7.jpg as the stored image.
        QTest::newRow("maintenance account") << kMaintenance << true << QStringLiteral(" واحد : واحد مركزي")
                                             << QStringLiteral("data\\Image\\1.jpg");
        QTest::newRow("ordinary user") << kClerk << false << QStringLiteral(" واحد : شهرستان نمونه")
                                       << QStringLiteral("pictures\\7.jpg");
        // With the override flag an ordinary user still shows the unit of its own row, but the
        // background falls back to the default picture instead of the stored one.
        QTest::newRow("override password keeps the unit of the account row")
            << kClerk << true << QStringLiteral(" واحد : شهرستان نمونه") << QStringLiteral("data\\Image\\1.jpg");
    }

    void statusTextsAndBackground()
    {
        QFETCH(QString, name);
        QFETCH(bool, overridePassword);
        QFETCH(QString, unit);
        QFETCH(QString, picture);
        setUpSite();
        // Every row stores pictures\7.jpg; only the ordinary user without the override flag
        // expects it back as the background.
        logIn(name, overridePassword, QStringLiteral("pass1"), QStringLiteral("pictures\\7.jpg"));
        Shell shell(*m_ws);

        QCOMPARE(shell.helpPanel(), QStringLiteral("F1  : راهنما"));
        QCOMPARE(shell.unitPanel(), unit);
        QCOMPARE(shell.timePanel(), QStringLiteral(" ساعت :  ۹:۳۰:۰۵"));
        QCOMPARE(shell.datePanel(), QStringLiteral(" تاريخ :  1395/02/05"));
        QCOMPARE(shell.userPanel(), QStringLiteral(" نام کاربر :  ") + name);
        QCOMPARE(shell.backgroundPicture(), picture);
        // Example: pictures\7.jpg resolves to <site folder>/pictures/7.jpg.
        QCOMPARE(shell.resolve(picture), m_dir->filePath(QString(picture).replace(u'\\', u'/')));
    }

    void pictureCounter_data()
    {
        // One browse call is made per character of this string.
        QTest::addColumn<QString>("presses"); // n = next, p = previous
        QTest::addColumn<int>("picture");

        QTest::newRow("previous in a fresh run shows picture 1") << QStringLiteral("p") << 1;
        QTest::newRow("next in a fresh run shows picture 1") << QStringLiteral("n") << 1;
        // With 36 pictures written, 40 Next presses leave the counter on 36.
        QTest::newRow("next 40 times ends on 36") << QStringLiteral("n").repeated(40) << 36;
        // Trace: n n n gives 1, 2, 3; then p p p p p gives 2, 1, 1, 1, 1.
        QTest::newRow("previous never goes below 1") << QStringLiteral("nnnppppp") << 1;
        QTest::newRow("back from the last picture") << QStringLiteral("n").repeated(40) + u'p' << 35;
    }

    void pictureCounter()
    {
        QFETCH(QString, presses);
        QFETCH(int, picture);
        setUpSite();
        writePictures(36);
        const int id = logIn(kClerk, false);
        Shell shell(*m_ws);
        QStringList shown;
        // The display callback records the full path it was given and reports success, so every
        // press must show exactly one file.
        for (const QChar press : presses) {
            QVERIFY(shell.browse(press == u'n' ? Shell::Step::Next : Shell::Step::Previous,
                                 [&](const QString &file) {
                                     shown << file;
                                     return Status::success();
                                 }));
        }
        const QString path = QStringLiteral("pictures\\%1.jpg").arg(picture);
        QCOMPARE(shell.pictureCounter(), picture);
        // One file is shown for each press, including presses that leave the counter where it was.
        QCOMPARE(shown.size(), presses.size());
        QCOMPARE(shown.last(), m_dir->filePath(QStringLiteral("pictures/%1.jpg").arg(picture)));
        // The chosen picture is written both to the stored row and to the in-memory account of the
        // logged-in user, in the backslash form.
        QCOMPARE(account(id).value(QStringLiteral("image")).toString(), path);
        QCOMPARE(m_ws->user().account(QStringLiteral("image")).toString(), path);
        QVERIFY(m_messages.shown.isEmpty());
    }

    void browseFailureWritesNothing_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("displayable");

        QTest::newRow("picture file missing") << false << true;
        QTest::newRow("picture file that cannot be shown") << true << false;
    }

    // The first Next shows picture 1; the second targets picture 2, which is either absent or
    // rejected by the display callback. The counter still moves to 2, but the stored image stays
    // at picture 1 and one error is shown.
    void browseFailureWritesNothing()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, displayable);
        setUpSite();
        // Without fileExists only picture 1 is written, so picture 2 is missing.
        writePictures(fileExists ? 2 : 1);
        const int id = logIn(kClerk, false, QStringLiteral("pass1"), QStringLiteral("old.jpg"));
        Shell shell(*m_ws);
        // Fails only for a file ending in 2.jpg, and only in the row where displayable is false.
        const auto display = [&](const QString &file) {
            return displayable || !file.endsWith(QStringLiteral("2.jpg")) ? Status::success()
                                                                          : Status::failure(QStringLiteral("bad"));
        };
        QVERIFY(shell.browse(Shell::Step::Next, display));
        QVERIFY(!shell.browse(Shell::Step::Next, display));

        QCOMPARE(shell.pictureCounter(), 2);
        QCOMPARE(account(id).value(QStringLiteral("image")).toString(), QStringLiteral("pictures\\1.jpg"));
        QCOMPARE(m_ws->user().account(QStringLiteral("image")).toString(), QStringLiteral("pictures\\1.jpg"));
        QCOMPARE(m_messages.shown.size(), 1);
        QCOMPARE(m_messages.shown.first().kind, ScriptedMessages::Shown::Kind::Error);
    }

    // Maintenance has no row of its own, so a browse must not write its picture into any existing
    // account row.
    void browseAsMaintenanceTouchesNoAccountRow()
    {
        setUpSite();
        writePictures(1);
        // This row exists before the maintenance login, so any write by the browse would land on
        // it.
        const int other = addAccount(kClerk, QStringLiteral("pass1"), QStringLiteral("mine.jpg"));
        logIn(kMaintenance, true);
        Shell shell(*m_ws);
        QVERIFY(shell.browse(Shell::Step::Next, [](const QString &) { return Status::success(); }));
        QCOMPARE(account(other).value(QStringLiteral("image")).toString(), QStringLiteral("mine.jpg"));
        QVERIFY(m_messages.shown.isEmpty());
    }

    void userAdministration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overridePassword");
        // Passed through storedPasswordFor, so the same text can be stored hashed or plain.
        QTest::addColumn<QString>("password");     // stored password of the account
        QTest::addColumn<QString>("form");         // "hash" or "plain" as stored
        QTest::addColumn<QString>("code");         // configured administration code
        // Consumed one per prompt, in order; a list shorter than the prompts acts as a cancelled
        // prompt.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("nowAccepts");   // empty: the stored value is unchanged

        const QString current = QStringLiteral(": رمز عبور");
        const QString fresh = QStringLiteral(": رمز عبور جديد");
        const QString changed = QStringLiteral("تغيير رمز عبور با موفقيت انجام شد");
        const QString refused = QStringLiteral("رمز مورد قبول نيست");
        // Turns the enum into an int because the column is declared as int.
        const auto outcome = [](Shell::Admin a) { return int(a); };

        // The override flag on the maintenance name opens the unfiltered accounts list without
        // showing any prompt.
        QTest::newRow("maintenance with the override password opens without a prompt")
            << kMaintenance << true << QString() << "plain" << kAdministrationCode << QStringList()
            << outcome(Shell::Admin::OpenAccountsUnfiltered) << QStringList() << QString();
        QTest::newRow("administration code opens the accounts screen")
            << kClerk << false << "pass1" << "hash" << kAdministrationCode << QStringList{kAdministrationCode}
            << outcome(Shell::Admin::OpenAccounts) << QStringList{current} << QString();
        // Trace: pass1 matches the stored hash, a new password is asked, new2 is stored as a hash
        // and a success message follows.
        QTest::newRow("right password then a new one changes the stored hash")
            << kClerk << false << "pass1" << "hash" << kAdministrationCode << QStringList{"pass1", "new2"}
            << outcome(Shell::Admin::PasswordChanged) << QStringList{current, fresh, changed} << "new2";
        QTest::newRow("empty new password is refused and changes nothing")
            << kClerk << false << "pass1" << "hash" << kAdministrationCode << QStringList{"pass1", ""}
            << outcome(Shell::Admin::PasswordRefused) << QStringList{current, fresh, refused} << QString();
        // Only pass1 is scripted, so the prompt for the new password gets no answer and is treated
        // like an empty one.
        QTest::newRow("cancelled new password is refused and changes nothing")
            << kClerk << false << "pass1" << "hash" << kAdministrationCode << QStringList{"pass1"}
            << outcome(Shell::Admin::PasswordRefused) << QStringList{current, fresh, refused} << QString();
        QTest::newRow("wrong answer does nothing and shows nothing")
            << kClerk << false << "pass1" << "hash" << kAdministrationCode << QStringList{"pass2"}
            << outcome(Shell::Admin::Nothing) << QStringList{current} << QString();
        // The override flag skips the prompt only for the maintenance name; an ordinary user is
        // still asked.
        QTest::newRow("override password of an ordinary user still asks")
            << kClerk << true << "pass1" << "hash" << kAdministrationCode << QStringList{"wrong"}
            << outcome(Shell::Admin::Nothing) << QStringList{current} << QString();
        QTest::newRow("empty answer with an empty stored password asks for a new one")
            << kClerk << false << "" << "plain" << kAdministrationCode << QStringList{"", "new2"}
            << outcome(Shell::Admin::PasswordChanged) << QStringList{current, fresh, changed} << "new2";
        // A plain stored password still matches its text, and the new password is stored hashed.
        QTest::newRow("plain password of an older database still matches and is stored hashed")
            << kClerk << false << "pass1" << "plain" << kAdministrationCode << QStringList{"pass1", "new2"}
            << outcome(Shell::Admin::PasswordChanged) << QStringList{current, fresh, changed} << "new2";
        // With no administration code configured, an empty answer neither opens the accounts
        // screen nor matches the stored pass1.
        QTest::newRow("empty answer never matches a missing administration code")
            << kClerk << false << "pass1" << "hash" << QString() << QStringList{""}
            << outcome(Shell::Admin::Nothing) << QStringList{current} << QString();
    }

    void userAdministration()
    {
        QFETCH(QString, name);
        QFETCH(bool, overridePassword);
        QFETCH(QString, password);
        QFETCH(QString, form);
        QFETCH(QString, code);
        QFETCH(QStringList, answers);
        QFETCH(int, outcome);
        QFETCH(QStringList, shown);
        QFETCH(QString, nowAccepts);
        setUpSite(code);
        const int id = logIn(name, overridePassword, storedPasswordFor(password, form));
        // Maintenance has no row, so there is nothing to compare before and after.
        const QString before = id < 0 ? QString() : account(id).value(QStringLiteral("password")).toString();
        m_messages.inputs = answers;

        // A temporary Shell is enough because each call reads the stored row itself.
        QCOMPARE(int(Shell(*m_ws).administerUsers()), outcome);

        // Prompts and messages appear here in the order they were shown.
        QCOMPARE(m_messages.texts(), shown);
        if (id < 0)
            return;
        const QString after = account(id).value(QStringLiteral("password")).toString();
        if (nowAccepts.isEmpty()) {
            QCOMPARE(after, before);
        } else {
            // Any change is stored hashed, even when the old value was plain; the new password
            // must verify and the old one must not.
            QVERIFY(PasswordHash::isHash(after));
            QVERIFY(PasswordHash::verify(after, nowAccepts));
            QVERIFY(!PasswordHash::verify(after, password));
        }
    }

    // Uses one Shell across several prompts to show that each prompt checks the password as stored
    // at that moment, not as it was when the user logged in.
    void passwordChangeCountsAtTheNextPrompt()
    {
        setUpSite();
        logIn(kClerk, false, storedPasswordFor(QStringLiteral("pass1"), QStringLiteral("hash")));
        Shell shell(*m_ws);
        m_messages.inputs = QStringList{QStringLiteral("pass1"), QStringLiteral("new2")};
        QCOMPARE(shell.administerUsers(), Shell::Admin::PasswordChanged);

        m_messages.inputs = QStringList{QStringLiteral("pass1")};
        // After the change pass1 no longer matches, so nothing happens.
        QCOMPARE(shell.administerUsers(), Shell::Admin::Nothing);
        m_messages.inputs = QStringList{QStringLiteral("new2"), QStringLiteral("third3")};
        QCOMPARE(shell.administerUsers(), Shell::Admin::PasswordChanged);

        // The row is read afresh at each prompt: a change made elsewhere counts too.
        QVERIFY(m_data->db()
                    .exec(QStringLiteral("UPDATE user_pas SET password = ?"),
                          {storedPasswordFor(QStringLiteral("fourth4"), QStringLiteral("hash"))})
                    .ok());
        m_messages.inputs = QStringList{QStringLiteral("third3")};
        QCOMPARE(shell.administerUsers(), Shell::Admin::Nothing);
        m_messages.inputs = QStringList{QStringLiteral("fourth4")};
        // fourth4 matches the value written by the update; no further answer is scripted, so the
        // new password is refused.
        QCOMPARE(shell.administerUsers(), Shell::Admin::PasswordRefused);
    }

    void exitQuestions_data()
    {
        QTest::addColumn<bool>("systemClose");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");

        const QString exit = QStringLiteral("آبا مايل به خروج از برنامه هستيد ؟");
        const QString close = QStringLiteral("آيا ميخواهيد بصورت کامل از برنامه خارج شويد ؟");
        QTest::newRow("exit answered No") << false << false << exit;
        QTest::newRow("exit answered Yes") << false << true << exit;
        QTest::newRow("system close answered No") << true << false << close;
        QTest::newRow("system close answered Yes") << true << true << close;
    }

    void exitQuestions()
    {
        QFETCH(bool, systemClose);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        setUpSite();
        const int id = logIn(kClerk, false);
        const QHash<QString, QVariant> before = account(id);
        // The single yes or no answer the question receives.
        m_messages.answers = {answer};
        Shell shell(*m_ws);
        QCOMPARE(systemClose ? shell.confirmSystemClose() : shell.confirmExit(), answer);
        QCOMPARE(m_messages.texts(), QStringList{question});
        // Neither question changes the account row or logs the user out, whatever the answer.
        QCOMPARE(account(id), before);
        QVERIFY(m_ws->user().isLoggedIn());
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
