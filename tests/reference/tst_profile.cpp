/*
 * Drives the organisation profile screen and OrganisationProfile against a fresh office for each
 * test. init builds the office with the settings password, each test seeds masolin or writes files
 * into a shared temporary folder, and drive opens the screen's dialog and runs checks inside it.
 * Checks made after the dialog closes read masolin directly through lastRow, so they see what was
 * saved rather than what the screen shows. The office's scripted messages answer the password box
 * and the file dialog: a test loads the answers before opening the screen, then counts what was
 * shown.
 */
#include "office.h"
#include "organisationprofile.h"
#include "profilescreen.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <functional>

namespace {

using P = OrganisationProfile;

// The settings password that init gives every office; settingsPassword types it, and an upper-case
// form of it, into the password box.
const QString kPassword = QStringLiteral("abcd");

// A test that hangs on a logo file (a FIFO waiting for a writer) fails here
// instead of holding the whole run up.
const bool kTimeoutSet = [] {
    // The timeout is in milliseconds, so this is one minute, and a value already set in the
    // environment is kept. The lambda runs during static initialisation, so the variable is in
    // place before any test function runs.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
    return true;
}();

QByteArray picture(const char *format, QColor colour, QSize size = QSize(30, 20))
{
    // Each picture is one solid colour at the given size, 30 by 20 unless asked otherwise. logo
    // relies on this to tell a stored green logo from a newly picked blue one.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A real JPEG whose header (its frame's size) claims width x height pixels.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray bytes = picture("JPEG", Qt::blue);
    // The first FF C0 pair is taken as the baseline frame header. If the encoder wrote none, the
    // function returns an empty array instead of a patched picture.
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    // Marker, length (2), precision (1), then height and width, big-endian.
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

} // namespace

// The organisation profile: the last masolin row, its locks, saving,
// the settings password and the logo.
class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Made anew by init for each test function and data row, and dropped by cleanup, so no row or
    // setting carries over between tests.
    std::unique_ptr<Office> m_office;
    // One folder serves the whole test object. The logo rows use distinct names, so the files,
    // FIFO and folder they create there never collide.
    QTemporaryDir m_files;

    // Writes bytes under name inside the temporary folder, replacing any earlier content, and
    // returns the full path. It returns an empty string when the file cannot be opened or not
    // every byte is written. Empty bytes give an empty file, since a zero-byte write matches the
    // size zero.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Reads one column of the masolin row with the highest ID straight from the database,
    // bypassing the screen and the profile. The field is spliced into the SQL as a quoted
    // identifier, so only fixed column names are passed. With no row or a failed query, the
    // callback never runs and the result stays an invalid QVariant, which isNull treats like a
    // stored NULL.
    QVariant lastRow(const QString &field)
    {
        QVariant v;
        (void)m_office->db().exec(QStringLiteral("SELECT \"%1\" FROM masolin ORDER BY ID DESC LIMIT 1").arg(field), {},
                                  [&](const QSqlQuery &q) { v = q.value(0); });
        return v;
    }

    // Runs the screen once, executing body while its dialog is up and active. ran proves the
    // screen reached its dialog; a run that returned without one would otherwise pass silently. A
    // failed check inside body returns only from the lambda, but QtTest has already recorded the
    // failure. Every body in this class ends by pressing Escape.
    static void drive(ProfileScreen &screen, const std::function<void()> &body)
    {
        bool ran = false;
        screen.setModalRun([&](QDialog &dialog) {
            dialog.show();
            dialog.activateWindow();
            // Fails the test if the dialog never becomes the active window within QtTest's wait.
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            ran = true;
            body();
        });
        screen.run();
        QVERIFY(ran);
    }

    // Replaces the current office, if any, with one whose settings password is password, and
    // QVERIFY2 reports why creation failed. settingsPassword calls this again with the password of
    // its data row.
    void make(const QString &password)
    {
        QString why;
        // SQLite only: the profile's SQL is RecordSet's, run on every engine in tst_recordset and tst_programlists.
        m_office = Office::create(password, &why);
        QVERIFY2(m_office, qPrintable(why));
    }

private Q_SLOTS:
    void init() { make(kPassword); }
    // Dropping the office here means each test function and data row starts from the office init
    // makes.
    void cleanup() { m_office.reset(); }

    void opensOnTheLastRowAllLocked()
    {
        // The inserted row has the highest ID, and the boxes must show its values.
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("INSERT INTO masolin (zihsab1, nam_dasgah1, programing) VALUES (?, ?, ?)"),
                          {QStringLiteral("ذيحساب دوم"), QStringLiteral("اداره كل"), QStringLiteral("x")})
                    .ok());
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            QCOMPARE(screen.box(QStringLiteral("zihsab1"))->text(), QStringLiteral("ذيحساب دوم"));
            QCOMPARE(screen.box(QStringLiteral("nam_dasgah1"))->text(), QStringLiteral("اداره كل"));
            // Before any key is pressed, every box of both the edit group and the settings group
            // is read-only, and the programing box is hidden.
            for (const QString &f : OrganisationProfile::editFields() + OrganisationProfile::settingsFields())
                QVERIFY2(screen.box(f)->isReadOnly(), qPrintable(f));
            QVERIFY(!screen.box(QStringLiteral("programing"))->isVisible());
            QVERIFY(screen.editButton()->isVisible());
            QVERIFY(!screen.saveButton()->isVisible());
            QTest::keyClick(&screen, Qt::Key_Escape);
            QVERIFY(!screen.isVisible());
        });
    }

    // The officials' titles show whole, and a locked box looks other than
    // an open one (its background), also for the same box once opened.
    void titlesShowWholeAndLocksShow()
    {
        const QString title = QStringLiteral("معاون هماهنگي امور اداري و مالي استانداري خراسان جنوبي");
        QVERIFY(m_office->db()
                    .exec(QStringLiteral("INSERT INTO masolin (modirkol2, zihsab2, masol2) VALUES (?, ?, ?)"),
                          {title, title, QStringLiteral("حسابداري")})
                    .ok());
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            for (const char *field : {"modirkol2", "zihsab2", "masol2"}) {
                QLineEdit *box = screen.box(QString::fromLatin1(field));
                // needed is the pixel width of the whole text in the box's font. The room is the
                // contents width less the left and right text margins, so the check fails if any
                // part of a long title would be clipped.
                const int needed = box->fontMetrics().horizontalAdvance(box->text());
                QVERIFY2(box->contentsRect().width() - box->textMargins().left() - box->textMargins().right() >= needed,
                         field);
            }
            auto background = [&](const char *field) {
                QLineEdit *box = screen.box(QString::fromLatin1(field));
                // Samples one pixel four in from the left edge, halfway down, from a grab of the
                // box as drawn.
                return box->grab().toImage().pixelColor(4, box->height() / 2);
            };
            const QColor locked = background("zihsab1");
            // F6 opens only the edit fields. zihsab1 therefore changes, while nam_dasgah1 serves
            // as the locked sample after the switch.
            QTest::keyClick(&screen, Qt::Key_F6);
            QVERIFY(!screen.box(QStringLiteral("zihsab1"))->isReadOnly());
            QVERIFY2(background("zihsab1") != locked, qPrintable(locked.name()));
            // Still locked while editing: looks as before.
            QCOMPARE(background("nam_dasgah1"), locked);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    void editSaveReachesTheOrganisation()
    {
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            // F6 swaps the edit button for the save button and opens every edit field.
            // nam_dasgah1, a settings field, stays locked.
            QTest::keyClick(&screen, Qt::Key_F6);
            QVERIFY(!screen.editButton()->isVisible());
            QVERIFY(screen.saveButton()->isVisible());
            for (const QString &f : OrganisationProfile::editFields())
                QVERIFY2(!screen.box(f)->isReadOnly(), qPrintable(f));
            QVERIFY(screen.box(QStringLiteral("nam_dasgah1"))->isReadOnly());
            screen.box(QStringLiteral("zihsab1"))->setText(QStringLiteral("ذيحساب تازه"));
            screen.box(QStringLiteral("zihsab2"))->setText(QStringLiteral("نام خانوادگي"));
            // Enter presses the save button.
            QTest::keyClick(screen.box(QStringLiteral("zihsab2")), Qt::Key_Return);
            QCOMPARE(lastRow(QStringLiteral("zihsab1")).toString(), QStringLiteral("ذيحساب تازه"));
            // A save updates both the stored row and the workstation's loaded organisation, and
            // both are checked.
            QCOMPARE(m_office->ws().organisation().text(QStringLiteral("zihsab2")), QStringLiteral("نام خانوادگي"));
            // Boxes stay open; saving again with F8.
            QVERIFY(!screen.box(QStringLiteral("zihsab1"))->isReadOnly());
            screen.box(QStringLiteral("sal"))->setText(QStringLiteral("96"));
            QTest::keyClick(&screen, Qt::Key_F8);
            // The fiscal year saved with F8 becomes the workstation's fiscalYear at once.
            QCOMPARE(m_office->ws().fiscalYear(), QStringLiteral("96"));
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // A session with two saves must show no message at all, not even a confirmation.
        QVERIFY(m_office->messages.shown.isEmpty());
        QCOMPARE(lastRow(QStringLiteral("zihsab1")).toString(), QStringLiteral("ذيحساب تازه"));
        QCOMPARE(lastRow(QStringLiteral("date")).toString(), QStringLiteral("1395/02/05"));
    }

    void escDiscardsUnsavedChanges()
    {
        // The scripted file list answers the next open-file dialog with this path, so the logo
        // button picks the red JPEG.
        const QString logo = file(QStringLiteral("a.jpg"), picture("JPEG", Qt::red));
        m_office->messages.files = {logo};
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            QTest::keyClick(&screen, Qt::Key_F6);
            screen.box(QStringLiteral("bank"))->setText(QStringLiteral("بانك ملي"));
            QTest::mouseClick(screen.logoButton(), Qt::LeftButton);
            // The picked logo shows at once, even though nothing has been saved yet.
            QVERIFY(!screen.picture()->pixmap().isNull());
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        QVERIFY(lastRow(QStringLiteral("bank")).isNull());
        QVERIFY(lastRow(QStringLiteral("image")).isNull());
        // Opening again shows the stored row, locked, without the unsaved picture.
        drive(screen, [&] {
            QCOMPARE(screen.box(QStringLiteral("bank"))->text(), QString());
            QVERIFY(screen.box(QStringLiteral("bank"))->isReadOnly());
            QVERIFY(screen.picture()->pixmap().isNull());
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    void settingsPassword_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QStringList>("typed"); // answers to the password box; none: cancelled
        QTest::addColumn<bool>("opened");
        // asked is the number of messages the office shows: one for the password box, or none when
        // no password is configured.
        QTest::addColumn<int>("asked");
        QTest::newRow("right password") << kPassword << QStringList{kPassword} << true << 1;
        QTest::newRow("wrong password") << kPassword << QStringList{QStringLiteral("abce")} << false << 1;
        // The password comparison is case sensitive, so the upper-case form is refused.
        QTest::newRow("upper case") << kPassword << QStringList{QStringLiteral("ABCD")} << false << 1;
        // An empty answer, confirmed in the box, is refused like a wrong one.
        QTest::newRow("empty password typed") << kPassword << QStringList{QString()} << false << 1;
        QTest::newRow("box cancelled") << kPassword << QStringList() << false << 1;
        // With no password configured, the box is never shown and the settings stay shut even for
        // the empty answer.
        QTest::newRow("no password configured") << QString() << QStringList{QString()} << false << 0;
    }

    void settingsPassword()
    {
        QFETCH(QString, configured);
        QFETCH(QStringList, typed);
        QFETCH(bool, opened);
        QFETCH(int, asked);
        // A fresh office with this row's password replaces the one init made.
        make(configured);
        m_office->messages.inputs = typed;
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            // Ctrl+Shift+F12 asks for the settings password. The settings fields and the
            // programing box open only when the answer matches.
            QTest::keyClick(&screen, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(!screen.box(QStringLiteral("nam_dasgah1"))->isReadOnly(), opened);
            QCOMPARE(!screen.box(QStringLiteral("nam_dasgah2"))->isReadOnly(), opened);
            QCOMPARE(screen.box(QStringLiteral("programing"))->isVisible(), opened);
            // Settings alone leave the officials locked.
            QVERIFY(screen.box(QStringLiteral("zihsab1"))->isReadOnly());
            if (opened) {
                screen.box(QStringLiteral("nam_dasgah1"))->setText(QStringLiteral("استانداري"));
                // F8 saves the changed settings field; the stored row is checked after the dialog
                // closes.
                QTest::keyClick(&screen, Qt::Key_F8);
            }
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // Only the password box may have been shown. When it was, its Input kind and prompt text
        // are checked.
        QCOMPARE(m_office->messages.shown.size(), asked);
        if (asked) {
            QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::Input);
            QCOMPARE(m_office->messages.shown[0].text, QStringLiteral(": رمز عبور"));
        }
        // toString of a NULL column is an empty string, so refused rows expect QString().
        QCOMPARE(lastRow(QStringLiteral("nam_dasgah1")).toString(), opened ? QStringLiteral("استانداري") : QString());
        // Reopened, the names are locked again.
        drive(screen, [&] {
            QVERIFY(screen.box(QStringLiteral("nam_dasgah1"))->isReadOnly());
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
    }

    // Drives OrganisationProfile without the screen. After a refused password, a save that names a
    // settings field still succeeds, but it drops that field and stores the rest.
    void lockedFieldsAreNotStored()
    {
        OrganisationProfile profile(m_office->ws());
        QVERIFY(profile.open().ok());
        profile.beginEdit();
        QVERIFY(!profile.enterSettings(QStringLiteral("wrong")));
        const Status st = profile.save({{QStringLiteral("nam_dasgah1"), QStringLiteral("نفوذي")},
                                        {QStringLiteral("shobe"), QStringLiteral("مركزي")}});
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(lastRow(QStringLiteral("nam_dasgah1")).isNull());
        QCOMPARE(lastRow(QStringLiteral("shobe")).toString(), QStringLiteral("مركزي"));
    }

    // One over-long value fails the whole save. The valid bank value goes unstored too, and the
    // message carries the field's label.
    void tooLongTextIsRefused()
    {
        OrganisationProfile profile(m_office->ws());
        QVERIFY(profile.open().ok());
        profile.beginEdit();
        const Status st = profile.save({{QStringLiteral("zihsab1"), QString(51, u'ز')},
                                        {QStringLiteral("bank"), QStringLiteral("ملت")}});
        QVERIFY(!st.ok());
        QVERIFY(st.message().contains(QStringLiteral("ذیحساب")));
        QVERIFY(lastRow(QStringLiteral("zihsab1")).isNull());
        QVERIFY(lastRow(QStringLiteral("bank")).isNull());
    }

    void fiscalYearIsTwoDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("ASCII digits") << QStringLiteral("05") << QStringLiteral("05");
        QTest::newRow("Persian digits") << QStringLiteral("۰۵") << QStringLiteral("05");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠٦") << QStringLiteral("06");
        QTest::newRow("four digits") << QStringLiteral("1405") << QString();
        QTest::newRow("one digit") << QStringLiteral("5") << QString();
        QTest::newRow("letters") << QStringLiteral("ab") << QString();
        QTest::newRow("emptied") << QString() << QString();
    }

    // The fiscal year makes every date stamp ("13" and these two): two
    // digits, stored ASCII whatever the keyboard typed; anything else is
    // refused and nothing of the save is stored.
    void fiscalYearIsTwoDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        OrganisationProfile profile(m_office->ws());
        QVERIFY(profile.open().ok());
        // The stored year before the save, compared after a refusal to show that nothing was
        // written.
        const QVariant before = lastRow(QStringLiteral("sal"));
        profile.beginEdit();
        const Status st = profile.save({{QStringLiteral("sal"), typed}, {QStringLiteral("bank"), QStringLiteral("ملت")}});
        if (stored.isEmpty()) {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().contains(OrganisationProfile::kFiscalYear), qPrintable(st.message()));
            QCOMPARE(lastRow(QStringLiteral("sal")), before);
            QVERIFY(lastRow(QStringLiteral("bank")).isNull());
            return;
        }
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(lastRow(QStringLiteral("sal")).toString(), stored);
        // An accepted year also reaches the workstation's organisation, in the same ASCII form.
        QCOMPARE(m_office->ws().organisation().fiscalYear(), stored);
    }

    void logo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kind"); // file, missing, fifo, folder, oversized (bytes, then a hole past the limit)
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message"); // the refusal, %1 the file; empty: any naming the file
        // An empty message skips the exact-text check, leaving only the check that the path
        // appears among the texts.
        const QString any;
        QTest::newRow("JPEG") << "b.jpg" << picture("JPEG", Qt::blue) << "file" << true << any;
        QTest::newRow("JPEG larger than the box") << "l.jpg" << picture("JPEG", Qt::blue, QSize(600, 400)) << "file"
                                                  << true << any;
        // Only JPEG data are taken, so a .jpg name holding PNG data is refused.
        QTest::newRow("PNG named .jpg") << "c.jpg" << picture("PNG", Qt::blue) << "file" << false << any;
        QTest::newRow("text named .jpg") << "d.jpg" << QByteArray("not a picture") << "file" << false << any;
        QTest::newRow("empty file") << "e.jpg" << QByteArray() << "file" << false << any;
        // The first four bytes of a JPEG: a valid start with nothing after it.
        QTest::newRow("broken JPEG") << "f.jpg" << picture("JPEG", Qt::blue).left(4) << "file" << false << any;
        QTest::newRow("missing file") << "g.jpg" << QByteArray() << "missing" << false << any;
        // Anything that is not a plain file, FIFO or folder alike, expects kLogoNotAFile.
        QTest::newRow("FIFO named .jpg") << "h.jpg" << QByteArray() << "fifo" << false << P::kLogoNotAFile;
        QTest::newRow("folder named .jpg") << "i.jpg" << QByteArray() << "folder" << false << P::kLogoNotAFile;
        QTest::newRow("JPEG claiming 40000x40000 pixels")
            << "j.jpg" << jpegClaiming(40000, 40000) << "file" << false
            << P::kLogoTooManyPixels.arg(QStringLiteral("%1"), QString::number(P::kLogoMaxPixels / 1000000));
        QTest::newRow("file over the size limit")
            << "k.jpg" << picture("JPEG", Qt::blue) << "oversized" << false
            << P::kLogoTooLarge.arg(QStringLiteral("%1"), QString::number(P::kLogoMaxBytes / (1024 * 1024)));
    }

    void logo()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        // Every masolin row gets a green JPEG as its stored logo. A refusal therefore keeps green
        // on show, while an accepted blue file replaces it.
        const QByteArray before = picture("JPEG", Qt::green);
        QVERIFY(m_office->db().exec(QStringLiteral("UPDATE masolin SET image = ?"), {before}).ok());
        // Only the file and oversized rows write bytes. The others get a bare path, which is
        // created below as a folder or FIFO, or left absent for the missing row.
        const QString path = kind == u"file" || kind == u"oversized" ? file(name, bytes) : m_files.filePath(name);
        QVERIFY(!path.isEmpty());
        if (kind == u"oversized") {
            // Growing the file to one byte past the limit keeps its JPEG start and adds a tail of
            // zero bytes.
            QVERIFY(QFile::resize(path, P::kLogoMaxBytes + 1));
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"fifo") {
#ifdef Q_OS_UNIX
            // Mode 0600 gives read and write to the owner only, and mkfifo returns 0 on success.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
            QSKIP("no FIFOs here");
#endif
        }
        // The file dialog answers with this path, whatever kind of entry it names.
        m_office->messages.files = {path};

        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            // The stored logo shows on opening.
            const QImage shown = screen.picture()->pixmap().toImage();
            QVERIFY(!shown.isNull());
            QTest::mouseClick(screen.logoButton(), Qt::LeftButton);
            const QImage now = screen.picture()->pixmap().toImage();
            QVERIFY(!now.isNull());
            // A taken file changes the picture; a refused one leaves the stored green logo on
            // show.
            QCOMPARE(now == shown, !taken);
            // Decoded to the size of its box, whatever the size of the picture.
            const QSize box = screen.picture()->size();
            // Even the 600 by 400 picture must come out no larger than the label.
            QVERIFY2(now.width() <= box.width() && now.height() <= box.height(),
                     qPrintable(QStringLiteral("%1x%2").arg(now.width()).arg(now.height())));
            // F8 saves the profile, logo included, before Escape closes the dialog.
            QTest::keyClick(&screen, Qt::Key_F8);
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // A taken logo is stored as the file's exact bytes, not re-encoded; a refused one leaves
        // the green JPEG in place.
        QCOMPARE(lastRow(QStringLiteral("image")).toByteArray(), taken ? bytes : before);
        // A refusal must raise exactly one error message, and an accepted file none. Other shown
        // entries, such as the file dialog itself, are not counted.
        const int errors = int(std::count_if(m_office->messages.shown.cbegin(), m_office->messages.shown.cend(),
                                             [](const ScriptedMessages::Shown &s) {
                                                 return s.kind == ScriptedMessages::Shown::Kind::Error;
                                             }));
        QCOMPARE(errors, taken ? 0 : 1);
        // Every refusal text names the file's path.
        if (!taken)
            QVERIFY(m_office->messages.texts().join(u'\n').contains(path));
        // A set message must appear whole among the shown texts, with %1 replaced by the path.
        if (!message.isEmpty())
            QVERIFY2(m_office->messages.texts().contains(message.arg(path)),
                     qPrintable(m_office->messages.texts().join(u'\n')));
    }

    void cancelledFileDialogChangesNothing()
    {
        ProfileScreen screen(m_office->ws());
        drive(screen, [&] {
            // With no file answer scripted, the logo button must leave both the picture and the
            // profile's logo empty.
            QTest::mouseClick(screen.logoButton(), Qt::LeftButton);
            QVERIFY(screen.picture()->pixmap().isNull());
            QCOMPARE(screen.profile().logo(), QByteArray());
            QTest::keyClick(&screen, Qt::Key_Escape);
        });
        // The only shown entry is the open-file dialog, so a cancel raises no error message.
        QCOMPARE(m_office->messages.shown.size(), 1);
        QCOMPARE(m_office->messages.shown[0].kind, ScriptedMessages::Shown::Kind::OpenFile);
    }
};

// Creates the application object and runs every private slot, calling init before and cleanup
// after each test function.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
