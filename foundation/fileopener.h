#pragma once

#include <QString>
#include <QStringList>

// Opens a file in the workstation's default program for its kind (a written
// .xls in the spreadsheet program). The desktop implementation lives with
// the widgets; tests use the recording one, so nothing is ever launched.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual void open(const QString &path) = 0;
};

// Remembers what it was asked to open.
class RecordingFileOpener final : public FileOpener
{
public:
    void open(const QString &path) override { opened << path; }

    QStringList opened;
};
