#pragma once

#include "sitesettings.h"
#include "testdatabase.h"
#include "workstation.h"

#include <QTemporaryDir>

#include <memory>

class Clock;
class Messages;

// A workstation connected to a test database the way the program connects:
// a working folder with id.txt and a server-name file naming the database.
class TestWorkstation
{
public:
    // `settings` gets the site "t" added; hash costs default to the minimum.
    static std::unique_ptr<TestWorkstation> create(const TestDatabase &data, const Clock &clock, Messages &messages,
                                                   SiteSettings settings, QString *why);

    Workstation &ws() { return *m_ws; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes a file under the working folder, making its folders.
    bool write(const QString &name, const QByteArray &bytes) const;

private:
    TestWorkstation() = default;
    QTemporaryDir m_dir;
    std::unique_ptr<Workstation> m_ws;
};
