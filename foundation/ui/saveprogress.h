#pragma once

#include <QDialog>
#include <QTimer>

class QProgressBar;

// The small waiting box shown after a save: stays on top, centred on the
// desktop, and runs its bar from 0 to 100 in steps of 10 every 2 ms, then
// closes itself. The caller goes on at once.
class SaveProgress : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("ثبت اطلاعات");
    static inline const QString kText = QStringLiteral("لطفا کمي صبر کنيد");
    static constexpr int kStep = 10;
    static constexpr int kTickMs = 2;

    explicit SaveProgress(QWidget *parent = nullptr);

    // Shows the box without waiting and starts the bar from 0. QDialog's
    // finished() tells when it has closed itself.
    void start();
    int value() const;
    bool isRunning() const { return m_timer.isActive(); }

private:
    void tick();

    QProgressBar *m_bar;
    QTimer m_timer;
};
