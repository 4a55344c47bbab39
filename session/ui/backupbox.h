#pragma once

#include "busybox.h"

#include <chrono>
#include <functional>
#include <memory>

class OffThreadCalls;

// The box of the daily backup: the backup runs on a thread of its own while
// the windows keep painting; a backup that takes longer than kShowAfter
// shows this box, counting the seconds, until it ends. The keyboard and the
// mouse wait meanwhile (what is typed is delivered afterwards).
class BackupBox : public BusyBox
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("نسخه پشتيبان روزانه");
    static inline const QString kText =
        QStringLiteral("نسخه پشتيبان امروز از پايگاه داده ساخته مي شود؛ لطفا صبر كنيد");
    static constexpr std::chrono::milliseconds kShowAfter{400};

    explicit BackupBox(QWidget *parent = nullptr);
    ~BackupBox() override;

    // Runs `work` off this thread and returns once it has ended.
    void run(const std::function<void()> &work);

private:
    void waiting(std::chrono::milliseconds waited);

    std::unique_ptr<OffThreadCalls> m_calls;
};
