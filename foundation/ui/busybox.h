#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QVBoxLayout;

// The small modal box of work the user waits for: a caption, a line that
// says what is done, a line that counts (seconds, pages) and a bar. It
// shows itself centred over the window it belongs to.
class BusyBox : public QDialog
{
    Q_OBJECT
protected:
    // `name` is the box's object name, `countName` that of its counting line.
    BusyBox(const QString &caption, const QString &text, const QString &name, const QString &countName,
            QWidget *parent, Qt::WindowFlags extraFlags = {});

    // Shows the box over its window (else the screen), when not shown yet.
    void showCentred();

    QLabel *countLine() const { return m_count; }
    QProgressBar *bar() const { return m_bar; }
    QVBoxLayout *boxLayout() const { return m_layout; }

private:
    QVBoxLayout *m_layout;
    QLabel *m_count;
    QProgressBar *m_bar;
};
