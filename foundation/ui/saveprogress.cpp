/*
 * A non-modal box whose bar fills on a timer, not from real work. start() resets the bar, centres
 * the box on the primary screen and starts the timer. Each tick adds kStep until 100 stops the
 * timer and closes the box.
 */
#include "saveprogress.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

SaveProgress::SaveProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(kText, this);
    text->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(true);
    layout->addWidget(text);
    layout->addWidget(m_bar);
    setFixedSize(300, 90);

    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &SaveProgress::tick);
}

int SaveProgress::value() const
{
    return m_bar->value();
}

void SaveProgress::start()
{
    m_bar->setValue(0);
    // Centring by rect() relies on the fixed size set in the constructor; with no primary screen
    // the box keeps its position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    m_timer.start();
}

void SaveProgress::tick()
{
    // qMin keeps the bar at 100 when a step would pass it.
    m_bar->setValue(qMin(100, m_bar->value() + kStep));
    if (m_bar->value() >= 100) {
        m_timer.stop();
        close();
    }
}
