#pragma once

#include <QString>

// Outcome of an operation that can fail with a message for the user.
class [[nodiscard]] Status
{
public:
    Status() = default;
    static Status success() { return {}; }
    static Status failure(QString message)
    {
        Status s;
        s.m_failed = true;
        s.m_message = message.isEmpty() ? QStringLiteral("خطای نامشخص") : std::move(message);
        return s;
    }

    // Work the user stopped: a failure, but nothing to report.
    static Status cancelled()
    {
        Status s = failure(QStringLiteral("كار به خواست كاربر متوقف شد"));
        s.m_cancelled = true;
        return s;
    }

    bool ok() const { return !m_failed; }
    bool isCancelled() const { return m_cancelled; }
    explicit operator bool() const { return ok(); }
    const QString &message() const { return m_message; }

private:
    bool m_failed = false;
    bool m_cancelled = false;
    QString m_message;
};
