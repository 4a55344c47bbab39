#pragma once

#include <QString>

#include <memory>

class QAbstractFileIconProvider;
class QFileDialog;
class QWidget;

// The program's file dialog (Qt's own, never the desktop's), which never
// looks inside the files it lists. Qt's default icon provider asks the MIME
// database about every listed file, which opens and closes each one; when
// the folder holds the embedded database, closing any descriptor of it
// drops every POSIX lock the program holds on it, and SQLite's locks are
// gone. Here icons and type names come from the names alone.
class FileDialog
{
public:
    enum class Purpose { Open, Save };

    // `folder`: where the dialog starts; empty (or not a folder): the user's home folder.
    FileDialog(QWidget *parent, Purpose purpose, const QString &caption, const QString &filter,
               const QString &folder = QString());
    ~FileDialog();

    QFileDialog &dialog() { return *m_dialog; }
    // Runs the dialog; the file chosen, or empty when it was cancelled.
    QString exec();
    // The folder the dialog shows (after exec(): the one it was left in).
    QString folder() const;

private:
    // Declared first: the dialog's file system model uses it until the dialog is gone.
    std::unique_ptr<QAbstractFileIconProvider> m_icons;
    std::unique_ptr<QFileDialog> m_dialog;
    QString m_leftIn;
};
