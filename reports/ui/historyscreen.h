#pragma once

#include "history.h"
#include "modalrun.h"
#include "reportshow.h"

#include <QDialog>

#include <functional>
#include <memory>

class DataGrid;
class DateBox;
class ExportPathBox;
class FileOpener;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RecordSetModel;
class ReportBook;
class ReportPreview;
class Workstation;

// The window of the change history: date, user, table and contract boxes,
// the grid of changed fields and the printed list. Enter moves from box to
// box and shows the history from the contract box on; Esc closes.
class HistoryScreen : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 560;

    HistoryScreen(Workstation &workstation, ReportBook &book, QWidget *parent = nullptr);
    ~HistoryScreen() override;

    // The whole history; a user without the right gets the refusal and no window.
    void showAll();
    // The history of one row of an audited table, under the same check.
    void showRow(const QString &table, int rowId);

    void setModalRun(ModalRun run) { m_run = std::move(run); }
    // Where a written .xls is opened; the desktop's own program until set.
    void setFileOpener(FileOpener &opener) { m_opener = &opener; }
    using PreviewRun = ReportShow::PreviewRun;
    void setPreviewRun(PreviewRun run) { m_reportShow.setPreviewRun(std::move(run)); }

    ChangeHistory &history() { return m_history; }
    // Reads the history of what the boxes hold; a fault is shown and the rows stay.
    bool showCriteria();
    void print();
    // Writes what the grid shows to the path box's .xls file.
    void exportFile();

    DateBox *fromBox() const { return m_from; }
    DateBox *toBox() const { return m_to; }
    QLineEdit *userBox() const { return m_user; }
    QComboBox *tableBox() const { return m_table; }
    QLineEdit *contractBox() const { return m_contract; }
    QLineEdit *companyBox() const { return m_company; }
    QComboBox *actionBox() const { return m_action; }
    // The fields of the chosen table (of all tables when none), by caption.
    QComboBox *fieldBox() const { return m_field; }
    ExportPathBox *pathBox() const { return m_path; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *printButton() const { return m_print; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *rowLabel() const { return m_rowLabel; }
    // Whether the history's chain holds, read at each opening.
    QLabel *chainLabel() const { return m_chainLabel; }
    // Remade at every reading; null before the first.
    DataGrid *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void start(ChangeHistory::Criteria criteria);
    ChangeHistory::Criteria criteriaOfBoxes() const;
    void rebuildGrid();
    void fillFields();

    Workstation &m_ws;
    ReportBook &m_book;
    ChangeHistory m_history;
    ModalRun m_run = execModal();
    ReportShow m_reportShow;
    QString m_rowTable;
    int m_rowId = -1;

    DateBox *m_from;
    DateBox *m_to;
    QLineEdit *m_user;
    QComboBox *m_table;
    QLineEdit *m_contract;
    QLineEdit *m_company;
    QComboBox *m_action;
    QComboBox *m_field;
    ExportPathBox *m_path;
    QPushButton *m_export;
    std::unique_ptr<FileOpener> m_desktopOpener;
    FileOpener *m_opener;
    QLabel *m_rowLabel;
    QLabel *m_chainLabel;
    QPushButton *m_show;
    QPushButton *m_print;
    QPushButton *m_close;
    QVBoxLayout *m_gridSlot;
    RecordSetModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
};
