#include "messageservice.h"

#include "bidi.h"
#include "filedialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QString title()
{
    return QApplication::applicationDisplayName();
}

} // namespace

void DesktopMessages::inform(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), isolatePaths(text), QMessageBox::Ok, m_parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}

void DesktopMessages::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title(), isolatePaths(text), QMessageBox::Ok, m_parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}

bool DesktopMessages::askYesNo(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title(), isolatePaths(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> DesktopMessages::inputText(const QString &caption, const QString &prompt, bool secret)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt,
                                               secret ? QLineEdit::Password : QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString DesktopMessages::chooseFile(FileDialog::Purpose purpose, const QString &caption, const QString &filter)
{
    FileDialog dialog(m_parent, purpose, caption, filter, m_folder);
    const QString file = dialog.exec();
    m_folder = dialog.folder();
    return file;
}

QString DesktopMessages::chooseOpenFile(const QString &caption, const QString &filter)
{
    return chooseFile(FileDialog::Purpose::Open, caption, filter);
}

QString DesktopMessages::chooseSaveFile(const QString &caption, const QString &filter)
{
    return chooseFile(FileDialog::Purpose::Save, caption, filter);
}
