#pragma once

#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

// Small helpers the deposit windows share for their entry boxes.
namespace BoxLook {

// Paints a box's background in every state, text black.
inline void paint(QWidget *box, const QColor &colour)
{
    if (box->palette().color(QPalette::Active, QPalette::Base) == colour)
        return;
    QPalette p = box->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, colour);
        p.setColor(g, QPalette::Text, Qt::black);
    }
    box->setPalette(p);
}

inline bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace BoxLook
