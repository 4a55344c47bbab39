/*
 * Loads laid-out pages with freshly loaded fonts into a preview on the stack and hands it to
 * m_run, which runs it modally by default. Failures are reported through Messages and give false.
 */
#include "reportshow.h"

#include "messages.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"

ReportShow::ReportShow(Messages &messages, QWidget *parent)
    : m_messages(messages), m_parent(parent), m_run([](ReportPreview &preview) { preview.exec(); })
{
}

bool ReportShow::show(const ReportPages &pages)
{
    ReportPreview preview(m_messages, m_parent);
    if (Status st = preview.showPages(pages, ReportFonts::load()); !st.ok()) {
        m_messages.failed(st);
        return false;
    }
    m_run(preview);
    return true;
}

bool ReportShow::show(const Status &laidOut, const ReportPages &pages)
{
    if (!laidOut.ok()) {
        m_messages.error(laidOut.message());
        return false;
    }
    return show(pages);
}
