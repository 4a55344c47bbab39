#pragma once

#include "filedialog.h"
#include "messages.h"

#include <QString>

class QWidget;

// Message boxes of the desktop, right-to-left, captioned with the program's
// title. Each box belongs to the window that asks: the given one, else the
// window the user is working in (the open modal screen, else the active
// window). It shows over that window, stays on top wherever the window
// does, is modal and takes the keyboard until it is answered.
class DesktopMessages final : public Messages
{
public:
    explicit DesktopMessages(QString title, QWidget *parent = nullptr) : m_title(std::move(title)), m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool askYesNo(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, bool secret) override;
    QString chooseOpenFile(const QString &caption, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &filter) override;

    // A box of the message service waits for the user's answer (it is the
    // open modal window): work that runs meanwhile from a timer neither
    // covers it nor keeps the user from answering it.
    static bool waitsForAnswer();

    // The window a box raised now belongs to (see above); null when the
    // program has no window the user works in.
    QWidget *owner() const;

private:
    // Through the program's own file dialog, which never looks inside the files it lists.
    QString chooseFile(FileDialog::Purpose purpose, const QString &caption, const QString &filter);
    // A message box over owner(), run until it is answered.
    int runBox(int icon, const QString &text, int buttons, int defaultButton);

    QString m_title;
    QWidget *m_parent;
    // Where the next file dialog starts: where the last one was left (at first the home folder).
    QString m_folder;
};
