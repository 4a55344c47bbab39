#pragma once

#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

class QLabel;

// A small window that slides in at the corner of the screen, stays a
// moment and hides; a click hides it at once.
class Notification : public QWidget
{
    Q_OBJECT
public:
    explicit Notification(QWidget *parent = nullptr);

    void popUp(const QString &title, const QString &text);
    QString text() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_text;
    QPropertyAnimation m_slide;
    QTimer m_stay;
};
