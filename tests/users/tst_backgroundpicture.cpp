/*
 * Tests the background-picture screen against a real database on each engine. Each test gets a
 * fresh database with one account, a workstation whose picture folder holds a red 7.jpg and a blue
 * 10.jpg, and that account logged in. Choices go through BackgroundScreen's numbered buttons or
 * through its new-picture dialog, which ScriptedMessages answers. The result is read from the main
 * window's picture label, from the image column of the account's user_pas row, and from the error
 * messages shown. Helpers build pictures and malformed PNGs and classify the colour on screen.
 */
#include "backgroundscreen.h"
#include "clock.h"
#include "login.h"
#include "mainwindow.h"
#include "messages.h"
#include "passwordhash.h"
#include "picturefile.h"
#include "saveprogress.h"
#include "shell.h"
#include "testdatabase.h"
#include "testworkstation.h"
#include "workstation.h"

#include <QBuffer>
#include <QDataStream>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QString kPassword = QStringLiteral("1234");
const QString kFolder = QStringLiteral("pictures/");

// Encodes a 64x48 picture of one colour, so that shownColour can still recognise it after JPEG
// loss.
QByteArray jpeg(const QColor &colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// A test that hangs on a picture (a FIFO waiting for a writer) fails here
// instead of holding the whole run up.
const bool kTimeoutSet = [] {
    // Runs during static initialisation, before QTEST_MAIN starts the runner; a timeout already
    // set in the environment is left as it is.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "60000");
    return true;
}();

// The CRC that ends each PNG chunk, worked out bit by bit over the chunk's type and body, so the
// hand-made file passes the decoder's chunk checks.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// A PNG whose header claims width x height pixels, with no pixels behind it.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The fixed signature every PNG opens with; the chunks are appended after it.
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // QDataStream writes big-endian by default, which matches PNG's length and CRC fields.
    QDataStream stream(&out, QIODevice::Append);
    const auto chunk = [&](const char *type, const QByteArray &body) {
        const QByteArray typed = QByteArray(type) + body;
        stream << quint32(body.size());
        stream.writeRawData(typed.constData(), int(typed.size()));
        stream << pngCrc(typed);
    };
    QByteArray header;
    QDataStream h(&header, QIODevice::WriteOnly);
    // Width and height are the only variable fields. With 40000 x 40000, a decoder would face 1.6
    // billion pixels while the file stays a few dozen bytes.
    h << width << height << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    chunk("IHDR", header);
    // The data chunk is empty, so the header alone must be enough for the reader to refuse the
    // file.
    chunk("IDAT", QByteArray());
    chunk("IEND", QByteArray());
    return out;
}

// The colour the main window's picture shows: "red", "green", "blue", or "none".
QString shownColour(const MainWindow &window)
{
    const QPixmap picture = window.findChild<QLabel *>(QStringLiteral("picture"))->pixmap();
    if (picture.isNull())
        return QStringLiteral("none");
    // Samples the centre pixel; the wide thresholds absorb JPEG colour shifts. Any other colour
    // comes back as its name, so a failed comparison shows what was there.
    const QColor c = picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
        return QStringLiteral("red");
    if (c.green() > 100 && c.red() < 60 && c.blue() < 60)
        return QStringLiteral("green");
    if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
        return QStringLiteral("blue");
    return c.name();
}

} // namespace

// Choosing the background picture: shown first, stored for later log-ins,
// on every engine of the run; and the screen's buttons.
class TestBackgroundPicture : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    FixedClock m_clock{QDateTime(QDate(2016, 4, 24), QTime(9, 30))};
    ScriptedMessages m_messages;
    std::unique_ptr<TestWorkstation> m_station;
    // The logged-in account's id, set in init and used to read back its stored image.
    int m_ali = -1;

    Workstation &ws() { return m_station->ws(); }

    static void logIn(Workstation &ws, const QString &name)
    {
        Login login(ws);
        QVERIFY(login.open().ok());
        QCOMPARE(int(login.logIn(name, kPassword).outcome), int(Login::Outcome::Accepted));
    }

    QString storedImage()
    {
        // Stays "<no row>" when the select finds no row or fails, which no expected value matches.
        QString out = QStringLiteral("<no row>");
        (void)m_t->db().exec(QStringLiteral("SELECT image FROM user_pas WHERE \"ID\" = ?"), {m_ali},
                             [&](const QSqlQuery &q) { out = q.value(0).toString(); });
        return out;
    }

    QStringList errors() const
    {
        QStringList out;
        for (const ScriptedMessages::Shown &s : m_messages.shown) {
            if (s.kind == ScriptedMessages::Shown::Kind::Error)
                out << s.text;
        }
        return out;
    }

private Q_SLOTS:
    // Global data: every test below runs once for each engine that TestDatabase::engines lists.
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        // Seeds a masolin row and the account "ali", whose password hash is made at minimum cost.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES ('95', '1395/02/05')")).ok());
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO user_pas (\"user name\", password) VALUES (?, ?)"),
                          {QStringLiteral("ali"), PasswordHash::hash(kPassword, PasswordHash::minimum())})
                    .ok());
        // Reset before the workstation is created with a reference to it, so no message from the
        // previous test is counted.
        m_messages = ScriptedMessages();
        m_station = TestWorkstation::create(*m_t, m_clock, m_messages, SiteSettings(), &why);
        QVERIFY2(m_station, qPrintable(why));
        // image.txt names the picture folder; button n then loads the folder text followed by
        // n.jpg.
        QVERIFY(m_station->write(QStringLiteral("image.txt"), kFolder.toUtf8()));
        QVERIFY(m_station->write(kFolder + QStringLiteral("7.jpg"), jpeg(Qt::red)));
        QVERIFY(m_station->write(kFolder + QStringLiteral("10.jpg"), jpeg(Qt::blue)));
        logIn(ws(), QStringLiteral("ali"));
        m_ali = ws().user().accountId();
    }

    void cleanup()
    {
        // The workstation goes before the database it is connected to.
        m_station.reset();
        m_t.reset();
    }

    void choiceShowsAtLogInOnAnotherWorkstation()
    {
        // Picking button 7 shows the picture at once, stores its path in user_pas and shows the
        // save progress. A second workstation, with its own folder and its own copy of 7.jpg, then
        // shows that picture at log-in without any message.
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        screen.pictureButton(7)->click();
        QCOMPARE(shownColour(main), QStringLiteral("red"));
        QCOMPARE(storedImage(), QStringLiteral("pictures/7.jpg"));
        QVERIFY(screen.saveProgress().isVisible());
        QVERIFY(errors().isEmpty());

        FixedClock clock(m_clock.now());
        ScriptedMessages messages;
        QString why;
        auto other = TestWorkstation::create(*m_t, clock, messages, SiteSettings(), &why);
        QVERIFY2(other, qPrintable(why));
        QVERIFY(other->write(kFolder + QStringLiteral("7.jpg"), jpeg(Qt::red)));
        logIn(other->ws(), QStringLiteral("ali"));
        MainWindow elsewhere(other->ws());
        elsewhere.show();
        QCOMPARE(shownColour(elsewhere), QStringLiteral("red"));
        QVERIFY(messages.shown.isEmpty());
    }

    void missingNumberedPictureKeepsTheChoice()
    {
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        screen.pictureButton(7)->click();
        // Waits until the first save finishes, so the later check that no save is running is about
        // the failed choice alone.
        QTRY_VERIFY(!screen.saveProgress().isVisible());

        // 8.jpg does not exist, so the error names its full path. The stored path, the cached
        // account value and the shown picture all stay those of 7.jpg.
        screen.pictureButton(8)->click();
        const QString missing = m_station->filePath(QStringLiteral("pictures/8.jpg"));
        QCOMPARE(errors(), QStringList{Shell::kPictureMissing.arg(missing)});
        QVERIFY(!screen.saveProgress().isVisible());
        QCOMPARE(storedImage(), QStringLiteral("pictures/7.jpg"));
        QCOMPARE(ws().user().account(QStringLiteral("image")).toString(), QStringLiteral("pictures/7.jpg"));
        QCOMPARE(shownColour(main), QStringLiteral("red"));
    }

    void folderWithoutSeparatorIsUsedVerbatim()
    {
        // Without a trailing separator the folder text is joined directly: "pictures/Image" plus
        // "7.jpg" gives pictures/Image7.jpg (green), not pictures/Image/7.jpg (blue).
        QVERIFY(m_station->write(QStringLiteral("image.txt"), "pictures/Image"));
        QVERIFY(m_station->write(QStringLiteral("pictures/Image7.jpg"), jpeg(Qt::green)));
        QVERIFY(m_station->write(QStringLiteral("pictures/Image/7.jpg"), jpeg(Qt::blue)));
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        screen.pictureButton(7)->click();
        QCOMPARE(shownColour(main), QStringLiteral("green"));
        QCOMPARE(storedImage(), QStringLiteral("pictures/Image7.jpg"));
        QVERIFY(errors().isEmpty());
    }

    void newPicture_data()
    {
        QTest::addColumn<QStringList>("picked"); // the dialog's answers, one per use; "" cancels
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("errorCount");

        QTest::newRow("a picture file") << QStringList{QStringLiteral("pictures/10.jpg")} << QStringLiteral("blue")
                                        << QStringLiteral("pictures/10.jpg") << 0;
        QTest::newRow("cancelled on first use does nothing") << QStringList{QString()} << QStringLiteral("none")
                                                             << QString() << 0;
        // Picks 10.jpg, clicks button 7, then cancels. The cancel applies the last picked file
        // again, so 10.jpg is shown and stored rather than 7.jpg.
        QTest::newRow("cancelled after a pick applies it again")
            << QStringList{QStringLiteral("pictures/10.jpg"), QStringLiteral("<button 7>"), QString()}
            << QStringLiteral("blue") << QStringLiteral("pictures/10.jpg") << 0;
        QTest::newRow("a file that is not a picture") << QStringList{QStringLiteral("pictures/notes.jpg")}
                                                      << QStringLiteral("none") << QString() << 1;
        // The file loads and is shown, but its path does not fit the image column, so nothing is
        // stored and one error is shown.
        QTest::newRow("a name longer than the field is shown, not stored")
            << QStringList{QStringLiteral("pictures/a-rather-long-folder-name/holiday-photo.jpg")}
            << QStringLiteral("blue") << QString() << 1;
    }

    void newPicture()
    {
        QFETCH(QStringList, picked);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        QFETCH(int, errorCount);
        QVERIFY(m_station->write(QStringLiteral("pictures/notes.jpg"), "not a picture at all"));
        QVERIFY(m_station->write(QStringLiteral("pictures/a-rather-long-folder-name/holiday-photo.jpg"),
                                 jpeg(Qt::blue)));
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        // "<button 7>" is a marker that clicks button 7 instead of answering the file dialog. Any
        // other entry becomes the dialog's single answer for one newPicture call.
        for (const QString &answer : std::as_const(picked)) {
            if (answer == u"<button 7>") {
                screen.pictureButton(7)->click();
                continue;
            }
            m_messages.files = {answer};
            screen.newPicture();
        }
        QCOMPARE(shownColour(main), shown);
        QCOMPARE(storedImage(), stored);
        QCOMPARE(errors().size(), errorCount);
    }

    // Whatever stands under a picture's name is read only when it is a
    // regular file within the limits: the screen opens (a FIFO would hold it
    // until something wrote into it), the previews skip it, and a choice of
    // it gets the refusal naming the file while the others keep working.
    void refusedPictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asNewPicture"); // chosen through "عكس جديد ..." instead of its button
        QTest::addColumn<int>("outcome");       // PictureFile::Outcome
        // Outcomes travel as int in the data table and are cast back to PictureFile::Outcome where
        // they are compared.
        const int notAFile = int(PictureFile::Outcome::NotAFile);
        QTest::newRow("FIFO named like a picture") << "fifo" << false << notAFile;
        QTest::newRow("FIFO picked as a new picture") << "fifo" << true << notAFile;
        QTest::newRow("folder named like a picture") << "folder" << false << notAFile;
        QTest::newRow("PNG claiming 40000x40000 pixels")
            << "huge png" << false << int(PictureFile::Outcome::TooManyPixels);
        QTest::newRow("file over the size limit") << "oversized" << true << int(PictureFile::Outcome::FileTooLarge);
        QTest::newRow("small picture still works") << "jpeg" << false << int(PictureFile::Outcome::Read);
        QTest::newRow("small PNG still works as a new picture") << "png" << true << int(PictureFile::Outcome::Read);
    }

    void refusedPictures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, asNewPicture);
        QFETCH(int, outcome);
        const QString name = QStringLiteral("pictures/7.jpg");
        const QString file = m_station->filePath(name);
        // The 7.jpg written by init is removed first, so the same name can be taken by each kind
        // of entry.
        QVERIFY(QFile::remove(file));
        if (kind == u"fifo") {
#ifdef Q_OS_UNIX
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#else
            // Without FIFOs the two FIFO rows are skipped, not failed.
            QSKIP("no FIFOs here");
#endif
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == u"huge png") {
            QVERIFY(m_station->write(name, pngClaiming(40000, 40000)));
        } else if (kind == u"oversized") {
            // A real picture at its start, then a hole up to one byte over the limit.
            QVERIFY(m_station->write(name, jpeg(Qt::red)));
            // Only the size crosses the limit; the bytes at the start still decode, so the refusal
            // comes from the size alone.
            QVERIFY(QFile::resize(file, PictureFile::kMaxBytes + 1));
        } else {
            QImage red(64, 48, QImage::Format_RGB32);
            red.fill(Qt::red);
            // The two working rows write a real red picture, as PNG or JPEG, under the same .jpg
            // name.
            QVERIFY(red.save(file, kind == u"png" ? "PNG" : "JPEG"));
        }

        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        const bool good = outcome == int(PictureFile::Outcome::Read);
        // A refused entry gets no preview icon, and its button shows its number as text instead;
        // button 10 keeps its preview.
        QCOMPARE(screen.pictureButton(7)->icon().isNull(), !good);
        QCOMPARE(screen.pictureButton(7)->text(), good ? QString() : QStringLiteral("7"));
        QVERIFY(!screen.pictureButton(10)->icon().isNull());

        if (asNewPicture) {
            m_messages.files = {name};
            screen.newPicture();
        } else {
            screen.pictureButton(7)->click();
        }
        if (good) {
            QCOMPARE(shownColour(main), QStringLiteral("red"));
            QCOMPARE(storedImage(), name);
            QVERIFY(errors().isEmpty());
        } else {
            // The refusal text is built by PictureFile itself from the outcome and the full path,
            // and a refused choice starts no save.
            QCOMPARE(errors(), QStringList{PictureFile::refusal(PictureFile::Outcome(outcome), file)});
            QCOMPARE(shownColour(main), QStringLiteral("none"));
            QCOMPARE(storedImage(), QString());
            QVERIFY(!screen.saveProgress().isVisible());
        }
        // The other pictures still work.
        screen.pictureButton(10)->click();
        QCOMPARE(shownColour(main), QStringLiteral("blue"));
        QCOMPARE(storedImage(), QStringLiteral("pictures/10.jpg"));
    }

    void buttonsInTheirGrid()
    {
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        QCOMPARE(screen.windowTitle(), QStringLiteral("تصوير پس زمينه"));
        QCOMPARE(screen.minimumSize(), screen.maximumSize());
        QVERIFY(screen.windowFlags() & Qt::WindowCloseButtonHint);
        // There are 35 tool buttons in all, and every one is a picture button: the seven rows
        // below list 35 numbers from 1 to 36, with 21 left out.
        QCOMPARE(screen.findChildren<QToolButton *>().size(), 35);
        QVERIFY(!screen.pictureButton(21));

        // The numbers as they stand on screen, row by row from the top and left to right. Each
        // button must share its row's y with a larger x than its left neighbour, and each row must
        // lie below the one before.
        const QList<QList<int>> rows{{10, 3, 2, 20, 22},  {11, 6, 5, 4, 23},    {12, 9, 8, 7, 24},
                                     {19, 17, 15, 13, 25}, {16, 18, 1, 14, 26}, {31, 30, 29, 28, 27},
                                     {36, 35, 34, 33, 32}};
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QToolButton *button = screen.pictureButton(rows[r][c]);
                QVERIFY(button);
                QCOMPARE(button->size(), QSize(78, 66));
                if (c > 0) {
                    const QToolButton *left = screen.pictureButton(rows[r][c - 1]);
                    QVERIFY2(button->x() > left->x(), qPrintable(QString::number(rows[r][c])));
                    QCOMPARE(button->y(), left->y());
                }
                if (r > 0)
                    QVERIFY(button->y() > screen.pictureButton(rows[r - 1][c])->y());
            }
        }
        // Previews of the pictures that are there.
        QVERIFY(!screen.pictureButton(7)->icon().isNull());
        QVERIFY(!screen.pictureButton(10)->icon().isNull());
        // 3.jpg does not exist, so button 3 has no icon and shows its number, and no error message
        // is raised.
        QVERIFY(screen.pictureButton(3)->icon().isNull());
        QCOMPARE(screen.pictureButton(3)->text(), QStringLiteral("3"));
        QVERIFY(errors().isEmpty());
    }

    void stretchIsNotStored()
    {
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        const QLabel *picture = main.findChild<QLabel *>(QStringLiteral("picture"));
        screen.show();
        // Stretching starts on and drives the scaled contents of the main window's label.
        // Unchecking it shows the save progress, and after reject and show the box keeps its
        // unchecked state, yet the image in user_pas stays empty.
        QVERIFY(screen.stretchBox()->isChecked());
        QVERIFY(picture->hasScaledContents());
        screen.stretchBox()->click();
        QVERIFY(!picture->hasScaledContents());
        QVERIFY(screen.saveProgress().isVisible());
        screen.reject();
        screen.show();
        QVERIFY(!screen.stretchBox()->isChecked());
        screen.stretchBox()->click();
        QVERIFY(picture->hasScaledContents());
        QCOMPARE(storedImage(), QString());
    }

    void pictureFolderFileMissing()
    {
        // Removing image.txt costs exactly one error when the screen opens. The later choice adds
        // none, and the stored path has no folder part.
        QVERIFY(QFile::remove(m_station->filePath(QStringLiteral("image.txt"))));
        QVERIFY(m_station->write(QStringLiteral("7.jpg"), jpeg(Qt::green)));
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        QCOMPARE(errors().size(), 1);
        // The pictures are then looked for in the working folder.
        screen.pictureButton(7)->click();
        QCOMPARE(shownColour(main), QStringLiteral("green"));
        QCOMPARE(storedImage(), QStringLiteral("7.jpg"));
        QCOMPARE(errors().size(), 1);
    }

    void maintenanceAccountStoresNothing()
    {
        // The account is replaced through user().set with id -1. The choice is then shown and the
        // save progress appears, but user_pas keeps an empty image.
        ws().user().set(QStringLiteral("مدير سيستم"), -1, {}, ws().computerName(), true);
        MainWindow main(ws());
        BackgroundScreen screen(ws(), main);
        screen.show();
        screen.pictureButton(7)->click();
        QCOMPARE(shownColour(main), QStringLiteral("red"));
        QCOMPARE(storedImage(), QString());
        QVERIFY(errors().isEmpty());
        QVERIFY(screen.saveProgress().isVisible());
    }
};

QTEST_MAIN(TestBackgroundPicture)
#include "tst_backgroundpicture.moc"
