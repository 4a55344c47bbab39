#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// At most one running copy per executable path and log-on user. The first
// copy holds a lock file and listens on a local socket; a later copy tells
// it to come forward and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // key: what identifies "the same installation" (normally the executable's path).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy. Otherwise the first copy has been
    // asked to come forward (as far as it could be reached).
    bool claim();
    static QString defaultKey();

Q_SIGNALS:
    // Another start of the same installation asked this copy to come forward.
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
