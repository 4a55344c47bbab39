#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// The local time zone a test runs in (TZ), put back as it was when the
// object goes.
class ZoneForTest
{
public:
    explicit ZoneForTest(const char *zone) : m_was(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneForTest()
    {
        if (m_was.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_was);
        tzset();
    }
    ZoneForTest(const ZoneForTest &) = delete;
    ZoneForTest &operator=(const ZoneForTest &) = delete;

private:
    QByteArray m_was;
};
