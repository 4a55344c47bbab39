#pragma once

#include "receiptannouncement.h"

#include <QDialog>

#include <functional>

class DateBox;
class ExportPathBox;
class FileOpener;
class KeyboardRule;
class QComboBox;
class QPushButton;
class ReportBook;
class ReportPreview;
class Workstation;

// The receipt announcement dialog: report kind and path, budget kind and
// period; accept makes the letter (in the preview) or the .xls file and
// leaves the dialog open. A thin window over ReceiptAnnouncement.
class ReceiptScreen : public QDialog
{
    Q_OBJECT
public:
    // How a prepared preview is shown: exec() on the desktop; tests replace it.
    using PreviewRun = std::function<void(ReportPreview &)>;

    ReceiptScreen(Workstation &ws, ReportBook &book, FileOpener &opener, KeyboardRule &keyboard,
                  QWidget *parent = nullptr);
    ~ReceiptScreen() override;

    void setPreviewRun(PreviewRun run) { m_previewRun = std::move(run); }

    ReceiptAnnouncement &logic() { return m_logic; }
    ExportPathBox *pathBox() const { return m_path; }
    QComboBox *budgetKindBox() const { return m_budgetKind; }
    DateBox *startBox() const { return m_start; }
    DateBox *endBox() const { return m_end; }
    QPushButton *acceptButton() const { return m_accept; }
    QPushButton *cancelButton() const { return m_cancel; }

public Q_SLOTS:
    // Makes the letter or the file; the dialog stays open.
    void accept() override;
    // Closes the connection of the screen and the dialog.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Enter belongs to the boxes (they move on); only the focused accept button takes it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();

    Workstation &m_ws;
    ReportBook &m_book;
    KeyboardRule &m_keyboard;
    ReceiptAnnouncement m_logic;
    PreviewRun m_previewRun;
    ExportPathBox *m_path = nullptr;
    QComboBox *m_budgetKind = nullptr;
    DateBox *m_start = nullptr;
    DateBox *m_end = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_cancel = nullptr;
};
