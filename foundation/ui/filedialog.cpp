#include "filedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Icons and type names told from the file's name and its stat() alone.
class NameOnlyIcons final : public QFileIconProvider
{
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return QFileIconProvider::icon(Drive);
        if (info.isDir())
            return QFileIconProvider::icon(Folder);
        return QFileIconProvider::icon(File);
    }

    QString type(const QFileInfo &info) const override
    {
        if (info.isFile() && !info.isRoot()) {
            // By the name only: a file without a known extension is just "data".
            const QMimeType mime = m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
            return mime.comment().isEmpty() ? mime.name() : mime.comment();
        }
        // Drives, folders and the rest are told apart by stat() alone (in
        // Persian: Qt's translation lacks these words).
        if (info.isRoot())
            return QStringLiteral("درايو");
        if (info.isDir())
            return QStringLiteral("پوشه");
        return QFileIconProvider::type(info);
    }

private:
    QMimeDatabase m_mimes;
};

// A class of its own: Qt never gives a subclass of its dialog a native
// (desktop or portal) counterpart, not even while the dialog is being made.
class ProgramFileDialog final : public QFileDialog
{
    Q_OBJECT
public:
    using QFileDialog::QFileDialog;
};

} // namespace

FileDialog::FileDialog(QWidget *parent, Purpose purpose, const QString &caption, const QString &filter,
                       const QString &folder)
    : m_icons(std::make_unique<NameOnlyIcons>())
{
    const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    m_dialog = std::make_unique<ProgramFileDialog>(parent, caption, start, filter);
    // Qt's file system model lists a folder in a thread of its own, but asks
    // the icon provider about each entry here, when the listing arrives
    // through the event loop; nothing has been asked before this line.
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setIconProvider(m_icons.get());
    m_dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
    if (purpose == Purpose::Open) {
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        m_dialog->setAcceptMode(QFileDialog::AcceptSave);
        m_dialog->setFileMode(QFileDialog::AnyFile);
    }
}

FileDialog::~FileDialog() = default;

QString FileDialog::exec()
{
    const bool chosen = m_dialog->exec() == QDialog::Accepted;
    m_leftIn = m_dialog->directory().absolutePath();
    if (!chosen)
        return QString();
    return m_dialog->selectedFiles().value(0);
}

QString FileDialog::folder() const
{
    return m_leftIn.isEmpty() ? m_dialog->directory().absolutePath() : m_leftIn;
}

#include "filedialog.moc"
