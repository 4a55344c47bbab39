#include "backupbox.h"

#include "offthreadcalls.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

BackupBox::BackupBox(QWidget *parent)
    : BusyBox(kCaption, kText, QStringLiteral("backupBox"), QStringLiteral("backupSeconds"), parent,
              Qt::WindowStaysOnTopHint)
{
    bar()->setRange(0, 0); // moves without a known end
    m_calls = std::make_unique<OffThreadCalls>(OffThreadCalls::Waiter{
        [this](std::chrono::milliseconds waited) { waiting(waited); }, [this] { hide(); }});
}

BackupBox::~BackupBox() = default;

void BackupBox::run(const std::function<void()> &work)
{
    // Refused only while a call of this box runs already (asked from inside the wait).
    if (!m_calls->run(work))
        work();
}

void BackupBox::waiting(std::chrono::milliseconds waited)
{
    if (waited >= kShowAfter) {
        countLine()->setText(QStringLiteral("%1 ثانيه").arg(QLocale().toString(int(waited.count() / 1000))));
        showCentred();
    }
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}
