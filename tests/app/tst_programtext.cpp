#include "historytexts.h"
#include "digitglyphs.h"
#include "mainwindow.h"
#include "messageservice.h"
#include "organisationprofile.h"
#include "picturefile.h"
#include "profilescreen.h"
#include "program.h"
#include "programscreensfixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>

using namespace ProgramScreens;

namespace {

bool holdsPersian(const QString &line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.direction() == QChar::DirAL; });
}

// The lines of a message box's sentence that hold Persian and are laid
// out left to right, as the box's label lays them out.
QStringList leftToRightLines(QMessageBox &box)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return {QStringLiteral("(no label)")};
    QStringList out;
    // A label that can be selected lays its text out in a document of its own.
    if (auto *doc = label->findChild<QTextDocument *>()) {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (holdsPersian(b.text()) && b.textDirection() != Qt::RightToLeft)
                out << b.text();
        }
        return out;
    }
    if (holdsPersian(label->text()) && !label->text().isRightToLeft())
        out << label->text();
    return out;
}

// Shows `text` as the desktop shows an error, and gives what leftToRightLines() finds.
QStringList shownLeftToRight(const QString &text)
{
    QStringList found = {QStringLiteral("(no box)")};
    bool done = false;
    ProgramDriver::whenShown<QMessageBox>([&](QMessageBox &box) { found = leftToRightLines(box); }, &done);
    DesktopMessages(QStringLiteral("سپرده")).error(text);
    return found;
}

} // namespace

// What a clerk and the office's IT person read on the program's screens:
// every Persian sentence from its start, whatever it begins with; paths,
// addresses and key names with the digits they hold.
class TestProgramText : public ProgramScreensFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        startTestCase();
        Program::configure(*qApp);
    }
    void cleanup() { closeLeftovers(); }
    void cleanupTestCase() { finishTestCase(); }

    // The profile's refusal of a too-long text, from the screen to the box.
    void profileRefusalReadsRightToLeft()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        const bool ran = runIn<ProfileScreen>(program->menuButton(Shell::Command::OrganisationProfile),
                                              [&](ProfileScreen &s) {
            QLineEdit *box = s.box(QStringLiteral("modirkol1"));
            ProgramDriver::key(&s, Qt::Key_F6);
            selectAll(box);
            ProgramDriver::type(box, QString(51, u'ر'));
            ProgramDriver::key(box, Qt::Key_F8);
        });
        QVERIFY(ran);
        QCOMPARE(program->messages().shown.size(), 1);
        const QString text = program->messages().shown[0].text;
        QVERIFY2(text.startsWith(u'«'), qPrintable(text));
        QCOMPARE(shownLeftToRight(text), QStringList());
    }

    void messageReadsRightToLeft_data()
    {
        QTest::addColumn<QString>("text");
        const QString picture = QStringLiteral("/home/dafter/pictures/30.jpg");
        QTest::newRow("profile: too long, Latin caption")
            << OrganisationProfile::kTooLong.arg(QStringLiteral("Fax")).arg(50).arg(51);
        QTest::newRow("profile: logo not a file") << OrganisationProfile::kLogoNotAFile.arg(picture);
        QTest::newRow("register: date length")
            << QStringLiteral("«%1» يك تاريخ ده حرفي است (مانند 1393/02/05)؛ متن وارد شده %2 حرف است")
                   .arg(QStringLiteral("13950205"))
                   .arg(12);
        QTest::newRow("register: digits only")
            << QStringLiteral("«%1» فقط رقم مي پذيرد؛ «%2» عدد نيست").arg(QStringLiteral("No."), QStringLiteral("x1"));
        QTest::newRow("picture: not a file") << PictureFile::kNotAFile.arg(picture);
        QTest::newRow("history: bad date") << HistoryTexts::kBadDate.arg(QStringLiteral("13/2"), QStringLiteral("x"));
        QTest::newRow("history: from after to") << HistoryTexts::kFromAfterTo;
        QTest::newRow("second line a path")
            << QStringLiteral("تصوير خوانده نشد:\n«%1» فايل معمولي نيست").arg(picture);
    }

    void messageReadsRightToLeft()
    {
        QFETCH(QString, text);
        QCOMPARE(shownLeftToRight(text), QStringList());
    }

    // Key names in the status bar and on the command buttons, the version in
    // the about box: drawn with ASCII digits; the date beside them in Persian ones.
    void technicalCaptionsInAsciiDigits()
    {
        auto program = started(QStringLiteral("sqlite"), kManager);
        QVERIFY2(program, qPrintable(m_why));
        MainWindow *main = program->screens().main();
        auto *help = main->findChild<QLabel *>(QStringLiteral("panel1"));
        auto *date = main->findChild<QLabel *>(QStringLiteral("panel4"));
        QVERIFY(help && date);
        QVERIFY2(help->text().contains(QStringLiteral("F1")), qPrintable(help->text()));
        QTRY_VERIFY(drawsAsciiDigits(help->font()));
        QVERIFY2(!drawsAsciiDigits(date->font()), qPrintable(date->text()));

        QString version;
        bool versionAscii = false;
        const bool ran = runIn<QDialog>(program->menuButton(Shell::Command::About), [&](QDialog &about) {
            auto *label = about.findChild<QLabel *>(QStringLiteral("version"));
            QVERIFY(label);
            version = label->text();
            versionAscii = drawsAsciiDigits(label->font());
        });
        QVERIFY(ran);
        QCOMPARE(version, QStringLiteral("Version 1.0"));
        QVERIFY(versionAscii);
    }
};

QTEST_MAIN(TestProgramText)
#include "tst_programtext.moc"
