#include "waitbox.h"

#include "database.h"
#include "messageservice.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

WaitBox::WaitBox(QWidget *parent)
    : BusyBox(kCaption, kText, QStringLiteral("waitBox"), QStringLiteral("waitSeconds"), parent,
              Qt::WindowStaysOnTopHint)
{
    bar()->setRange(0, 0); // moves without a known end
}

WaitBox::~WaitBox()
{
    if (m_db)
        m_db->setWaiting({});
}

void WaitBox::serve(Database &db)
{
    if (m_db)
        m_db->setWaiting({});
    m_db = &db;
    db.setWaiting({[this](std::chrono::milliseconds waited) { waiting(waited); }, [this] { ended(); }});
}

void WaitBox::waiting(std::chrono::milliseconds waited)
{
    // A notice or question that waits for the user (often the time-out of
    // the call before) stays in front: the wait goes on without the box.
    if (waited >= kShowAfter && !DesktopMessages::waitsForAnswer()) {
        const int seconds = int(waited.count() / 1000);
        const int limit = m_db ? m_db->statementTimeout() : 0;
        const QLocale locale;
        countLine()->setText(limit > 0 ? QStringLiteral("%1 ثانيه از %2").arg(locale.toString(seconds), locale.toString(limit))
                                     : QStringLiteral("%1 ثانيه").arg(locale.toString(seconds)));
        showCentred();
    }
    // Painting, timers and the server's other answers go on; the keyboard
    // and the mouse wait until the call is over (nothing typed is dropped).
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void WaitBox::ended()
{
    if (isVisible())
        hide();
}
