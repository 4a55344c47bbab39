#include "waitbox.h"

#include "database.h"
#include "offthreadcalls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

WaitBox::WaitBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("waitBox"));
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(kText, this);
    text->setAlignment(Qt::AlignCenter);
    m_seconds = new QLabel(this);
    m_seconds->setObjectName(QStringLiteral("waitSeconds"));
    m_seconds->setAlignment(Qt::AlignCenter);
    auto *bar = new QProgressBar(this);
    bar->setRange(0, 0); // moves without a known end
    bar->setTextVisible(false);
    layout->addWidget(text);
    layout->addWidget(m_seconds);
    layout->addWidget(bar);

    m_calls = std::make_unique<OffThreadCalls>(OffThreadCalls::Waiter{
        [this](std::chrono::milliseconds waited) { waiting(waited); }, [this] { ended(); }});
}

WaitBox::~WaitBox()
{
    if (m_db)
        m_db->setOffThreadCalls(nullptr);
}

void WaitBox::serve(Database &db)
{
    if (m_db)
        m_db->setOffThreadCalls(nullptr);
    m_db = &db;
    db.setOffThreadCalls(m_calls.get());
}

void WaitBox::waiting(std::chrono::milliseconds waited)
{
    if (waited >= kShowAfter) {
        const int seconds = int(waited.count() / 1000);
        const int limit = m_db ? m_db->statementTimeout() : 0;
        const QLocale locale;
        m_seconds->setText(limit > 0 ? QStringLiteral("%1 ثانيه از %2").arg(locale.toString(seconds), locale.toString(limit))
                                     : QStringLiteral("%1 ثانيه").arg(locale.toString(seconds)));
        if (!isVisible()) {
            adjustSize();
            const QWidget *over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
            const QRect area = over && over->isVisible() ? over->frameGeometry()
                : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
            if (area.isValid())
                move(area.center() - rect().center());
            show();
            raise();
        }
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
