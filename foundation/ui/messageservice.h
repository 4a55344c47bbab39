#pragma once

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
    QWidget *m_parent;
};
