#pragma once

#include "filedialog.h"
#include "messages.h"

class QWidget;

// Message boxes of the desktop, right-to-left, owned by the given window.
class DesktopMessages final : public Messages
{
public:
    explicit DesktopMessages(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool askYesNo(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, bool secret) override;
    QString chooseOpenFile(const QString &caption, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &filter) override;

private:
    // Through the program's own file dialog, which never looks inside the files it lists.
    QString chooseFile(FileDialog::Purpose purpose, const QString &caption, const QString &filter);

    QWidget *m_parent;
    // Where the next file dialog starts: where the last one was left (at first the home folder).
    QString m_folder;
};
