/*
 * Shows a frameless, always-on-top tool window. popUp sets its two labels, places it just below
 * the primary screen's free area and slides it up over 350 ms to 8 pixels inside the bottom-right
 * corner. The end of the slide starts a 2-second single-shot timer whose timeout hides the window;
 * a mouse press stops both and hides it at once.
 */
#include "notification.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

Notification::Notification(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_slide(this, "pos")
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(260, 90);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("Notification { background: rgb(255,255,225); border: 1px solid gray; }"));
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    m_slide.setDuration(350);
    m_stay.setSingleShot(true);
    m_stay.setInterval(2000);
    connect(&m_slide, &QPropertyAnimation::finished, &m_stay, qOverload<>(&QTimer::start));
    connect(&m_stay, &QTimer::timeout, this, &QWidget::hide);
}

QString Notification::text() const
{
    return m_text->text();
}

void Notification::popUp(const QString &title, const QString &text)
{
    m_title->setText(title);
    m_text->setText(text);
    // Stopping the countdown first keeps a previous pop-up's timer from hiding this one while it
    // slides.
    m_stay.stop();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // For a 1920x1040 area at the origin and the fixed 260x90 size, the window ends at
    // (1919-260-8, 1039-90-8) = (1651, 941).
    const QPoint end(area.right() - width() - 8, area.bottom() - height() - 8);
    m_slide.stop();
    m_slide.setStartValue(QPoint(end.x(), area.bottom()));
    m_slide.setEndValue(end);
    move(end.x(), area.bottom());
    show();
    raise();
    m_slide.start();
}

void Notification::mousePressEvent(QMouseEvent *)
{
    m_slide.stop();
    m_stay.stop();
    hide();
}
