#pragma once

#include "status.h"

#include <functional>

class Messages;
class QWidget;
class ReportPreview;
struct ReportPages;

// Shows laid-out pages in the report preview, modally at 100 %, from where
// the user prints. Tests replace the way the preview is run.
class ReportShow
{
public:
    using PreviewRun = std::function<void(ReportPreview &)>;

    ReportShow(Messages &messages, QWidget *parent);

    void setPreviewRun(PreviewRun run) { m_run = std::move(run); }

    // Shows the pages; a failure has been reported to the user.
    bool show(const ReportPages &pages);
    // Reports a layout that failed, or shows the pages.
    bool show(const Status &laidOut, const ReportPages &pages);

private:
    Messages &m_messages;
    QWidget *m_parent;
    PreviewRun m_run;
};
