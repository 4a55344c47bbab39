#pragma once
#include "ageing.h"
#include "modalrun.h"
#include "reportshow.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataGrid;
class DateBox;
class ExportPathBox;
class FileOpener;
class QBarSet;
class QBarCategoryAxis;
class QCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class RecordSetModel;
class ReportBook;
class ReportPreview;
class Workstation;

// The ageing report window: the budget kind, company and dormant-years
// boxes, "نمايش" to read and compute, the rows in a grid with the totals
// under it, the monthly bar chart of the fiscal year, the printed report
// in the preview, and the .xls file of the rows.
class AgeingScreen : public QDialog
{
    Q_OBJECT
public:
    AgeingScreen(Workstation &workstation, ReportBook &book, FileOpener &opener, QWidget *parent = nullptr);
    ~AgeingScreen() override;

    // Runs the window modally until it is closed.
    void showReport();

    AgeingReport &report() { return m_report; }

    void setModalRun(ModalRun run) { m_run = std::move(run); }
    using PreviewRun = ReportShow::PreviewRun;
    void setPreviewRun(PreviewRun run) { m_reportShow.setPreviewRun(std::move(run)); }

    QComboBox *budgetKindBox() const { return m_kind; }
    QLineEdit *companyBox() const { return m_company; }
    QLineEdit *dormantBox() const { return m_dormant; }
    // The day the report is taken on; empty for today.
    DateBox *asOfBox() const { return m_asOf; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *closeButton() const { return m_close; }
    ExportPathBox *pathBox() const { return m_path; }
    DataGrid *grid() const { return m_grid; }
    QLabel *summaryLabel() const { return m_summary; }
    QChart *chart() const { return m_chart; }
    // The chart's two bar sets: received and refunded, Esfand first (the
    // category axis runs right to left from Farvardin).
    QBarSet *receivedSet() const { return m_receivedSet; }
    QBarSet *refundedSet() const { return m_refundedSet; }
    // The chart's value axis: labels at the printed chart's ticks.
    QCategoryAxis *valueAxis() const { return m_values; }
    // The grid (with the totals) above, the chart below.
    QSplitter *splitter() const { return m_splitter; }

public Q_SLOTS:
    // Reads the boxes and computes; a failure is shown and the grid keeps what it had.
    bool refresh();
    void print();
    void exportFile();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillChart();

    Workstation &m_ws;
    ReportBook &m_book;
    FileOpener &m_opener;
    AgeingReport m_report;
    ModalRun m_run = execModal();
    ReportShow m_reportShow;

    QComboBox *m_kind;
    QLineEdit *m_company;
    QLineEdit *m_dormant;
    DateBox *m_asOf;
    QPushButton *m_show;
    QPushButton *m_print;
    QPushButton *m_export;
    QPushButton *m_close;
    ExportPathBox *m_path;
    QLabel *m_summary;
    std::unique_ptr<RecordSetModel> m_model;
    DataGrid *m_grid = nullptr;
    class QVBoxLayout *m_gridPlace;
    QChart *m_chart;
    QChartView *m_chartView;
    QBarSet *m_receivedSet;
    QBarSet *m_refundedSet;
    QBarCategoryAxis *m_months;
    QCategoryAxis *m_values;
    QSplitter *m_splitter;
    bool m_shownBefore = false;
};
