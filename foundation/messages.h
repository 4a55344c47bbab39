#pragma once

#include "status.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Notices and questions to the user. Screens and logic call these; the
// desktop shows message boxes, tests answer from a script.
class Messages
{
public:
    virtual ~Messages() = default;
    virtual void inform(const QString &text) = 0;      // plain message box
    virtual void error(const QString &text) = 0;       // the standard error box
    virtual bool askYesNo(const QString &text) = 0;    // warning box with Yes and No
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt, bool secret) = 0;
    virtual QString chooseOpenFile(const QString &caption, const QString &filter) = 0;
    virtual QString chooseSaveFile(const QString &caption, const QString &filter) = 0;

    // The error box for a failed piece of work; work the user stopped
    // (Status::cancelled()) needs none.
    void failed(const Status &st)
    {
        if (!st.ok() && !st.isCancelled())
            error(st.message());
    }
};

// Records what was shown and answers from queues; unanswered questions get
// "No" / nothing.
class ScriptedMessages final : public Messages
{
public:
    struct Shown
    {
        enum class Kind { Inform, Error, Question, Input, OpenFile, SaveFile } kind;
        QString text;
    };

    void inform(const QString &text) override { shown.append({Shown::Kind::Inform, text}); }
    void error(const QString &text) override { shown.append({Shown::Kind::Error, text}); }
    bool askYesNo(const QString &text) override
    {
        shown.append({Shown::Kind::Question, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    std::optional<QString> inputText(const QString &, const QString &prompt, bool) override
    {
        shown.append({Shown::Kind::Input, prompt});
        if (inputs.isEmpty())
            return std::nullopt;
        return inputs.takeFirst();
    }
    QString chooseOpenFile(const QString &caption, const QString &) override
    {
        shown.append({Shown::Kind::OpenFile, caption});
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString chooseSaveFile(const QString &caption, const QString &) override
    {
        shown.append({Shown::Kind::SaveFile, caption});
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.text;
        return out;
    }

    QList<Shown> shown;
    QList<bool> answers;
    QStringList inputs;
    QStringList files;
};
