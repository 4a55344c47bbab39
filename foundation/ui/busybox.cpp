#include "busybox.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Builds a right-to-left, application-modal dialog holding a text line, a counting line and a bar,
// in that order, and places it on request. Subclasses fill the count and the bar through the
// accessors and call showCentred to show it. CustomizeWindowHint with only WindowTitleHint gives a
// title bar without the default buttons, unless extraFlags add some.
BusyBox::BusyBox(const QString &caption, const QString &text, const QString &name, const QString &countName,
                 QWidget *parent, Qt::WindowFlags extraFlags)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | extraFlags)
{
    setObjectName(name);
    setWindowTitle(caption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    m_layout = new QVBoxLayout(this);
    auto *line = new QLabel(text, this);
    line->setAlignment(Qt::AlignCenter);
    m_count = new QLabel(this);
    m_count->setObjectName(countName);
    m_count->setAlignment(Qt::AlignCenter);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(320);
    m_layout->addWidget(line);
    m_layout->addWidget(m_count);
    m_layout->addWidget(m_bar);
}

void BusyBox::showCentred()
{
    // A second call while shown does nothing, so the box is not moved back over its window.
    if (isVisible())
        return;
    // Sized first, so that rect() is the final size the centring uses.
    adjustSize();
    const QWidget *over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    // The parent's window when it is shown, else the active window, else the primary screen; with
    // none of these Qt places the box.
    const QRect area = over && over->isVisible() ? over->frameGeometry()
        : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
}
