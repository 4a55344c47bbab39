/*
 * The ageing dialog. A criteria row sits above a vertical splitter holding the grid area (totals
 * label, with the grid placed above it on the first good reading) and a monthly bar chart, with an
 * export row below. refresh() pushes the box texts into AgeingReport in order: kind, company,
 * dormant years, then as-of date. It then runs the report and builds the model and grid once over
 * its table. Each success refreshes the grid, the totals line and the chart. print() and
 * exportFile() call refresh() only if the report has never run.
 */
#include "ageingscreen.h"

#include "ageingtexts.h"
#include "amount.h"
#include "clock.h"
#include "datagrid.h"
#include "datebox.h"
#include "exportpathbox.h"
#include "fileopener.h"
#include "messages.h"
#include "persiancalendar.h"
#include "recordsetmodel.h"
#include "reportbook.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "workstation.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace AgeingTexts;

AgeingScreen::AgeingScreen(Workstation &workstation, ReportBook &book, FileOpener &opener, QWidget *parent)
    : QDialog(parent),
      m_ws(workstation),
      m_book(book),
      m_opener(opener),
      m_report(workstation),
      m_reportShow(workstation.messages(), this)
{
    setWindowTitle(kWindowTitle);
    setLayoutDirection(Qt::RightToLeft);
    resize(1100, 720);

    m_kind = new QComboBox(this);
    // The empty first item leaves the budget kind unrestricted.
    m_kind->addItems({QString(), QStringLiteral("تملک"), QStringLiteral("هزينه ای")});
    m_company = new QLineEdit(this);
    m_dormant = new QLineEdit(QString::number(AgeingReport::kDefaultDormantYears), this);
    m_dormant->setMaximumWidth(60);
    // Empty: today by the clock.
    auto fiscalYear = [this] { return m_ws.fiscalYear(); };
    auto today = [this] { return PersianCalendar::entryDate(m_ws.clock().today()); };
    // Both closures are read by the DateBox itself, so the fiscal year and today's date are taken
    // when the box needs them.
    m_asOf = new DateBox(m_ws.messages(), fiscalYear, today, this);
    m_asOf->setMaximumWidth(110);
    m_show = new QPushButton(kShow, this);
    // Enter in the boxes runs the report. The other buttons are made non-default below so focus on
    // them does not steal Enter.
    m_show->setDefault(true);

    auto *criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(kBudgetKindLabel, this));
    criteria->addWidget(m_kind);
    criteria->addWidget(new QLabel(kCompanyLabel, this));
    criteria->addWidget(m_company, 1);
    criteria->addWidget(new QLabel(kDormantLabel, this));
    criteria->addWidget(m_dormant);
    criteria->addWidget(new QLabel(kAsOfCaption, this));
    criteria->addWidget(m_asOf);
    criteria->addWidget(m_show);

    auto *gridHolder = new QWidget(this);
    m_gridPlace = new QVBoxLayout(gridHolder);
    m_gridPlace->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(this);
    m_gridPlace->addWidget(m_summary);

    m_receivedSet = new QBarSet(kReceived);
    m_refundedSet = new QBarSet(kRefunded);
    m_receivedSet->setColor(QColor::fromRgb(AgeingReport::kReceivedColour));
    m_refundedSet->setColor(QColor::fromRgb(AgeingReport::kRefundedColour));
    auto *series = new QBarSeries;
    series->append(m_receivedSet);
    series->append(m_refundedSet);
    m_chart = new QChart;
    m_chart->addSeries(series);
    m_months = new QBarCategoryAxis;
    QStringList names;
    // Month codes go from "12" down to "01" (3 becomes "03" through rightJustified). With the
    // chart view left to right, the last month stands leftmost and the first rightmost.
    for (int m = 12; m >= 1; --m)
        names << PersianCalendar::monthNameForCode(QString::number(m).rightJustified(2, u'0'));
    m_months->append(names);
    m_chart->addAxis(m_months, Qt::AlignBottom);
    series->attachAxis(m_months);
    // Labels of the printed chart's ticks (grouped figures) rather than the
    // axis's own fractions of the range.
    m_values = new QCategoryAxis;
    m_values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_chart->addAxis(m_values, Qt::AlignRight);
    series->attachAxis(m_values);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chartView = new QChartView(m_chart, this);
    // The dialog is right to left, so the chart is set back to left to right to keep bar order
    // matching the reversed names.
    m_chartView->setLayoutDirection(Qt::LeftToRight);
    m_chartView->setRenderHint(QPainter::Antialiasing);
    // Gives the chart its bars, axis and title from the report before any reading.
    fillChart();

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(gridHolder);
    m_splitter->addWidget(m_chartView);
    // The grid side gets three parts of the height and the chart two when the splitter resizes.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    m_splitter->setChildrenCollapsible(false);

    m_path = new ExportPathBox(m_ws.messages(), this);
    m_path->setKind(ExportPathBox::Kind::Spreadsheet);
    // The export kind is fixed to spreadsheet, so the buttons that switch it are hidden.
    m_path->paperButton()->hide();
    m_path->spreadsheetButton()->hide();
    m_print = new QPushButton(kPrint, this);
    m_export = new QPushButton(kExport, this);
    m_close = new QPushButton(kClose, this);
    for (QPushButton *b : {m_print, m_export, m_close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_path, 1);
    bottom->addWidget(m_export);
    bottom->addWidget(m_print);
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(bottom);

    connect(m_show, &QPushButton::clicked, this, &AgeingScreen::refresh);
    connect(m_print, &QPushButton::clicked, this, &AgeingScreen::print);
    connect(m_export, &QPushButton::clicked, this, &AgeingScreen::exportFile);
    connect(m_close, &QPushButton::clicked, this, &AgeingScreen::reject);
}

AgeingScreen::~AgeingScreen()
{
    // The grid reads the model, which reads the report's record set.
    delete m_grid;
    // Members are destroyed before the QDialog base deletes its children, so the child grid would
    // otherwise outlive m_model. The grid goes first, then the model, both before m_report.
    m_grid = nullptr;
    m_model.reset();
}

void AgeingScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sizes the splitter only on the first show; later shows keep whatever the user dragged.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    // The grid is made by the first reading, so the splitter would size its
    // place by the totals line alone: three fifths go to the grid from the start.
    const int height = std::max(m_splitter->height(), 5);
    m_splitter->setSizes({height * 3 / 5, height - height * 3 / 5});
}

void AgeingScreen::showReport()
{
    // m_run is execModal() unless setModalRun replaced it.
    m_run(*this);
}

bool AgeingScreen::refresh()
{
    m_report.setBudgetKind(m_kind->currentText());
    m_report.setCompany(m_company->text());
    // Each step runs only if the previous one succeeded, and the first failure's message is the
    // one shown. The kind and company setters are not checked.
    Status st = m_report.setDormantYears(m_dormant->text());
    if (st.ok())
        st = m_report.setAsOfDate(m_asOf->text());
    if (st.ok())
        st = m_report.run();
    RecordSet *rows = nullptr;
    if (st.ok())
        st = m_report.table(&rows);
    // Returns before the grid and chart are touched, so they keep the last good reading.
    if (!st.ok()) {
        m_ws.messages().error(st.message());
        return false;
    }
    // The model and grid are made on the first good reading, over the record set table() gave
    // then. Later readings only refresh the grid.
    if (!m_model) {
        using C = RecordSetModel::Column;
        const Qt::Alignment centre = Qt::AlignCenter;
        QList<C> columns = {
            C{QStringLiteral("gharardad"), kContract, centre},
            C{QStringLiteral("onvan_sherkat"), kCompany},
            C{QStringLiteral("noe_seporde"), kBudgetKind, centre},
            C{QStringLiteral("tozihat"), kDepositKind},
        };
        // One amount column per bucket, in bucket order, between the deposit kind and the held
        // amount.
        for (int b = 0; b < AgeingReport::BucketCount; ++b)
            columns << C{AgeingReport::bucketField(AgeingReport::Bucket(b)),
                         AgeingReport::bucketCaption(AgeingReport::Bucket(b)), centre,
                         RecordSetModel::Display::Amount};
        columns << C{QStringLiteral("held"), kHeld, centre, RecordSetModel::Display::Amount}
                << C{QStringLiteral("dormant"), kDormant, centre};
        m_model = std::make_unique<RecordSetModel>(*rows, columns);
        m_grid = new DataGrid(*m_model, this);
        m_grid->setWholeRowSelection(true);
        // Index 0 puts the grid above the totals label already in the layout.
        m_gridPlace->insertWidget(0, m_grid, 1);
    }
    m_grid->refresh();
    // A total of nothing reads 0 here (Amount::format leaves zero blank, as the grid's cells want).
    const auto total = [](qint64 value) { return value == 0 ? QStringLiteral("0") : Amount::format(value); };
    QStringList totals;
    for (int b = 0; b < AgeingReport::BucketCount; ++b) {
        const auto bucket = AgeingReport::Bucket(b);
        totals << AgeingReport::bucketCaption(bucket) + QStringLiteral(": ") + total(m_report.total(bucket));
    }
    // The placeholders take the contract count, the dormant count and the grand total. The
    // per-bucket totals follow in parentheses, joined by the Persian comma.
    m_summary->setText(kSummary.arg(m_report.contractCount())
                           .arg(m_report.dormantCount())
                           .arg(total(m_report.grandTotal()))
                       + QStringLiteral("  (") + totals.join(QStringLiteral("، ")) + u')');
    fillChart();
    return true;
}

void AgeingScreen::fillChart()
{
    const AgeingReport::Months &months = m_report.months();
    // Empties both sets so each call replaces the bars rather than adding to them.
    m_receivedSet->remove(0, m_receivedSet->count());
    m_refundedSet->remove(0, m_refundedSet->count());
    // Runs from index 11 down to 0, matching the month names appended from "12" down.
    for (int m = 11; m >= 0; --m) {
        m_receivedSet->append(double(months[m].received));
        m_refundedSet->append(double(months[m].refunded));
    }
    const AgeingReport::Axis axis = AgeingReport::axisFor(months);
    // Removes every old tick label before the new axis is laid in.
    for (const QString &label : m_values->categoriesLabels())
        m_values->remove(label);
    const QStringList labels = axis.labels();
    // One category per tick, labelled at its value; "0" is one of no width.
    m_values->setStartValue(0);
    // Adds ticks + 1 categories at 0, step, 2·step and so on. With step 500 and 4 ticks they sit
    // at 0, 500, 1000, 1500 and 2000, so labels must hold at least ticks + 1 entries.
    for (int t = 0; t <= axis.ticks; ++t)
        m_values->append(labels[t], double(axis.step * t));
    m_values->setRange(0, double(axis.top()));
    // No title while the report's fiscal year is not positive.
    m_chart->setTitle(m_report.fiscalYear() > 0 ? kChartTitle.arg(m_report.fiscalYear()) : QString());
}

void AgeingScreen::print()
{
    // Once the report has run, later prints use that reading and do not reread changed boxes. A
    // failed first reading stops the print.
    if (!m_report.hasRun() && !refresh())
        return;
    ReportPages pages;
    const Status laidOut = m_report.layout(m_book, &pages);
    // ReportShow gets both the layout status and the pages.
    m_reportShow.show(laidOut, pages);
}

void AgeingScreen::exportFile()
{
    if (!m_report.hasRun() && !refresh())
        return;
    if (Status st = m_report.exportXls(m_path->path(), m_opener); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    // Names the file the report says it wrote.
    m_ws.messages().inform(kWritten.arg(m_report.writtenFile()));
}
