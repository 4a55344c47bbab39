/*
 * Checks that the refund sheet prints the same four officials and the same site caption by two
 * routes. The tool route parses report arguments with LetterOptions::parse and lays the sheet out
 * with layOutRefundSheet. The desktop route reads the line with RefundSheet::readLine, computes
 * it, and lays it out through DepositReports::refundSheet with signers from
 * DepositPrintout::signersFor. Both routes read one SQLite office and one settings file written
 * into a temporary directory. A second test requires --settings to come with --site.
 */
#include "depositoffice.h"
#include "depositprintout.h"
#include "depositreports.h"
#include "lettercommands.h"
#include "letteroptions.h"
#include "linestexts.h"
#include "refundsheet.h"
#include "reportbook.h"
#include "reportpages.h"
#include "sitesettings.h"

#include <QTemporaryDir>
#include <QtTest>

// The refund sheet's signature boxes as the administration tool prints
// them (report refund-sheet --settings … --site …) and as the lines screen
// of that site prints them: the same four officials, the same "ذیحساب"
// with the site caption under it.
class TestRefundSigners : public QObject
{
    Q_OBJECT

private:
    // Gathers the texts of boxes official:1 to official:4 and then siteCaption, in that order, so
    // each route compares as one list of five.
    static QStringList captionLines(const ReportPage &page)
    {
        QStringList out;
        for (int n = 1; n <= 4; ++n)
            out << page.texts(QStringLiteral("official:%1").arg(n));
        out << page.texts(QStringLiteral("siteCaption"));
        return out;
    }

private Q_SLOTS:
    void toolSignsAsTheDesktop()
    {
        QString why;
        auto office = DepositOffice::create(QStringLiteral("sqlite"), &why);
        QVERIFY2(office, qPrintable(why));
        office->addContract(QStringLiteral("R-1"), QStringLiteral("شركت نمونه"), qlonglong(5000));
        // Two lines for R-1, of 5000 and of 2000, with 1 and 2 in the third field; the sheet is
        // printed for the second, ids[1].
        const QList<int> ids = office->addLines(
            {{QStringLiteral("R-1"), QStringLiteral("شركت نمونه"), 1, QStringLiteral("1404/01/10"),
              LinesTexts::kDepositKinds[0], qlonglong(5000)},
             {QStringLiteral("R-1"), QStringLiteral("شركت نمونه"), 2, QStringLiteral("1404/03/01"),
              LinesTexts::kDepositKinds[0], qlonglong(2000)}});
        QCOMPARE(ids.size(), 2);

        // The directory and everything written into it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("deposit.ini"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // [general] names the caption and the four officials; the local site's caption is
        // "{siteCaption1}", which must come out as the caption text in both printouts.
        file.write(QStringLiteral("[general]\nsiteCaption1=اداره کل امور مالی استان (نمونه)\n"
                                  "refundSheetOfficial1=علي نمونه\nrefundSheetOfficial2=مريم نمونه\n"
                                  "refundSheetOfficial3=حسين نمونه\nrefundSheetOfficial4=فاطمه نمونه\n"
                                  "[local]\nserverNameFile=database.txt\nconnectionPrefix=\"Provider=SQLite;Data Source=\"\n"
                                  "caption=\"{siteCaption1}\"\npictureFolderFile=image.txt\n")
                       .toUtf8());
        file.close();
        SiteSettings settings;
        // The file is closed first, so everything written is on disk when load reads it.
        QVERIFY(SiteSettings::load(ini, &settings).ok());
        const std::optional<Site> site = settings.site(QStringLiteral("local"), &why);
        QVERIFY2(site, qPrintable(why));

        // The tool.
        LetterCommand c;
        // parse returns an empty string on success and fills c with the line, connection, output
        // path, settings file and site.
        QCOMPARE(LetterOptions::parse({QStringLiteral("report"), QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                                       QString::number(ids[1]), QStringLiteral("--connection"), office->connection(),
                                       QStringLiteral("--out"), dir.filePath(QStringLiteral("sheet.pdf")),
                                       QStringLiteral("--settings"), ini, QStringLiteral("--site"),
                                       QStringLiteral("local")},
                                      &c),
                 QString());
        ReportBook toolBook;
        ReportPages tool;
        bool printed = false;
        // printed is set through the pointer; the test requires it to be true for this existing
        // line.
        const Status st = layOutRefundSheet(c, office->db(), toolBook, &tool, &printed);
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QVERIFY(printed);

        // The desktop: the lines screen's sheet of the same line.
        RefundLine line;
        // Desktop route: read the same line, ids[1], and compute its sheet before laying it out.
        QVERIFY(RefundSheet::readLine(office->db(), ids[1], &line).ok());
        RefundSheetData sheet;
        QVERIFY(RefundSheet(office->db()).compute(line, &sheet).ok());
        ReportBook desktopBook;
        ReportPages desktop;
        // Signers are built from the loaded settings and the site's caption, the same inputs the
        // tool was given through --settings and --site.
        QVERIFY(DepositReports(desktopBook, office->db())
                    .refundSheet(sheet, DepositPrintout::signersFor(settings, site->caption), fieldsOf(office->ws().organisation()), &desktop)
                    .ok());

        const QStringList expected{QStringLiteral("علي نمونه"), QStringLiteral("مريم نمونه"),
                                   QStringLiteral("حسين نمونه"), QStringLiteral("فاطمه نمونه"),
                                   QStringLiteral("اداره کل امور مالی استان (نمونه)")};
        // Both routes must give the identical five texts in the same order.
        QCOMPARE(captionLines(tool.page(0)), expected);
        QCOMPARE(captionLines(desktop.page(0)), expected);
        // The text ذیحساب must appear among the page's texts.
        QVERIFY(tool.page(0).texts().contains(QStringLiteral("ذیحساب")));
    }

    void settingsAndSiteGoTogether()
    {
        LetterCommand c;
        // --settings without --site must make parse return a non-empty error.
        QVERIFY(!LetterOptions::parse({QStringLiteral("report"), QStringLiteral("refund-sheet"), QStringLiteral("--line"),
                                       QStringLiteral("1"), QStringLiteral("--connection"), QStringLiteral("x"),
                                       QStringLiteral("--out"), QStringLiteral("y"), QStringLiteral("--settings"),
                                       QStringLiteral("deposit.ini")},
                                      &c)
                     .isEmpty());
    }
};

// QTEST_MAIN runs each private slot as a test.
QTEST_MAIN(TestRefundSigners)
#include "tst_refundsigners.moc"
