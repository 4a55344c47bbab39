#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <chrono>
#include <memory>

class Messages;

// At most one running copy per executable path and log-on user. The first
// copy holds a lock file and listens on a local socket, both in the user's
// own runtime folder; a later copy tells it to come forward, says so, and
// then ends.
//
// A lock file that no running copy holds never keeps the program from
// starting: one left by a copy that crashed, an empty one, or one made by
// another account is taken over (or, where it cannot be removed, passed
// by under another name); a lock that cannot be made at all lets the
// program run unguarded.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static inline const QString kBroughtForward =
        QStringLiteral("برنامه سپرده در اين كامپيوتر هم اكنون باز است؛ پنجره همان برنامه جلو آورده شد");
    static inline const QString kNotAnswering =
        QStringLiteral("برنامه سپرده در اين كامپيوتر هم اكنون باز است ولي پاسخ نمي دهد؛ آن را ببنديد و "
                       "دوباره باز كنيد");

    // How old a lock file must be before it counts as stale when no process
    // can be told from it; a lock its running copy holds is never stale.
    static constexpr std::chrono::milliseconds kStaleTime{10000};

    // key: what identifies "the same installation" (normally the executable's
    // path). folder: where the lock file and the socket go; empty: runtimeFolder().
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    SingleInstance(const QString &key, const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    void setStaleTime(std::chrono::milliseconds time) { m_staleTime = time; }

    // True when this copy may run: the first copy, or no lock could be made.
    // Otherwise the first copy has been asked to come forward (as far as it
    // could be reached) and `messages` has said why this start ends.
    bool claim(Messages &messages);
    static QString defaultKey();
    // The user's runtime folder (XDG_RUNTIME_DIR); where there is none, the
    // temporary folder, with the user's number in the names made there.
    static QString runtimeFolder();
    // The lock file in use (after claim()), or the first one tried.
    QString lockPath() const { return m_lockPath; }

Q_SIGNALS:
    // Another start of the same installation asked this copy to come forward.
    void activationRequested();

private:
    // The lock files to try, in order: the usual name, then others for a
    // name taken by a file of another account that cannot be removed.
    QStringList candidates() const;
    static bool isForeign(const QString &path);
    void listen();

    QString m_base;
    QString m_lockPath;
    std::chrono::milliseconds m_staleTime = kStaleTime;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
