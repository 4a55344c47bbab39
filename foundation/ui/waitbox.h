#pragma once

#include "busybox.h"

#include <chrono>
#include <memory>

class Database;

// The box a window shows while the database keeps it waiting (a server
// slow to answer or not answering, a lock another workstation holds): the
// windows keep painting from the first moment, the box comes after
// kShowAfter and counts the seconds up to the database's time limit. The
// keyboard and the mouse wait meanwhile; what is typed is kept and
// delivered when the wait ends.
class WaitBox : public BusyBox
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("در انتظار پايگاه داده");
    static inline const QString kText = QStringLiteral("پايگاه داده هنوز پاسخ نداده است؛ لطفا صبر كنيد");
    static constexpr std::chrono::milliseconds kShowAfter{400};

    explicit WaitBox(QWidget *parent = nullptr);
    ~WaitBox() override;

    // Makes `db` wait through this box from now on, until the box is gone.
    void serve(Database &db);

private:
    void waiting(std::chrono::milliseconds waited);
    void ended();

    int m_limitSeconds = 0;
    Database *m_db = nullptr;
};
