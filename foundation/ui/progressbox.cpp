#include "progressbox.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// How often the work lets the windows paint and the timers run.
constexpr qint64 kEventsEveryMs = 40;

} // namespace

ProgressBox::ProgressBox(const QString &what, QWidget *parent)
    : BusyBox(kCaption, what, QStringLiteral("progressBox"), QStringLiteral("progressCount"), parent),
      m_lastEventsMs(-kEventsEveryMs), m_showAfterMs(showAfter.count())
{
    auto *cancel = new QPushButton(kCancel, this);
    cancel->setObjectName(QStringLiteral("progressCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    boxLayout()->addWidget(cancel, 0, Qt::AlignHCenter);
    m_started.start();
}

bool ProgressBox::step(int done, int total)
{
    const qint64 now = m_started.elapsed();
    if (m_cancelled || (now - m_lastEventsMs < kEventsEveryMs && done < total))
        return !m_cancelled;
    m_lastEventsMs = now;
    if (now >= m_showAfterMs && done < total)
        showCentred();
    if (isVisible()) {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator); // page numbers are not amounts
        countLine()->setText(kPages.arg(locale.toString(done), locale.toString(total)));
        bar()->setRange(0, total);
        bar()->setValue(done);
        // The box is modal: the keyboard and mouse reach it and nothing else.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } else {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    if (done >= total && isVisible())
        hide();
    return !m_cancelled;
}
