#pragma once

#include "busybox.h"

#include <QElapsedTimer>

#include <chrono>

// The box of long work done on the window's thread (a report of thousands
// of pages written, previewed or printed): the work calls step() after each
// piece. The windows keep painting and timers keep running from the first
// moment; after kShowAfter the box shows how far the work is, with a
// button that stops it. Until the box shows, the keyboard and mouse wait
// and are delivered afterwards; while it shows, they reach only the box.
class ProgressBox : public BusyBox
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("لطفا صبر كنيد");
    static inline const QString kCancel = QStringLiteral("انصراف");
    static inline const QString kPages = QStringLiteral("صفحه %1 از %2");
    static constexpr std::chrono::milliseconds kShowAfter{500};
    // When boxes made from now on show; tests shorten it.
    static inline std::chrono::milliseconds showAfter = kShowAfter;

    // `what` names the work: "آماده كردن گزارش", "چاپ".
    ProgressBox(const QString &what, QWidget *parent = nullptr);

    // One more piece done, of `total`; false once the user has stopped the work.
    bool step(int done, int total);
    bool wasCancelled() const { return m_cancelled; }

    // Escape and the window's close button stop the work, as the button does.
    void reject() override { m_cancelled = true; }

private:
    QElapsedTimer m_started;
    qint64 m_lastEventsMs;
    const qint64 m_showAfterMs;
    bool m_cancelled = false;
};
