#include "messageservice.h"

#include "busybox.h"
#include "filedialog.h"
#include "saveprogress.h"
#include "screentext.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

// Boxes that come and go by themselves (a wait, the save progress): a
// question never belongs to one of them but to the window under it.
bool isPassing(const QWidget *w)
{
    return qobject_cast<const BusyBox *>(w) || qobject_cast<const SaveProgress *>(w);
}

QWidget *workingWindow(QWidget *w)
{
    while (w && isPassing(w))
        w = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    return w && w->isVisible() ? w : nullptr;
}

// Over `owner`, on top wherever it is, and once shown the active window
// with the keyboard: a window manager otherwise leaves a new box under a
// screen that stays on top.
void putInFront(QDialog &box, const QWidget *owner)
{
    box.setLayoutDirection(Qt::RightToLeft);
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
}

} // namespace

bool DesktopMessages::waitsForAnswer()
{
    const QWidget *modal = QApplication::activeModalWidget();
    return qobject_cast<const QMessageBox *>(modal) || qobject_cast<const QInputDialog *>(modal)
        || qobject_cast<const QFileDialog *>(modal);
}

QWidget *DesktopMessages::owner() const
{
    if (m_parent)
        return m_parent->window();
    if (QWidget *modal = workingWindow(QApplication::activeModalWidget()))
        return modal;
    return workingWindow(QApplication::activeWindow());
}

int DesktopMessages::runBox(int icon, const QString &text, int buttons, int defaultButton)
{
    QWidget *over = owner();
    QMessageBox box(QMessageBox::Icon(icon), m_title, ScreenText::sentence(text), QMessageBox::StandardButtons(buttons), over);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    putInFront(box, over);
    return box.exec();
}

void DesktopMessages::inform(const QString &text)
{
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void DesktopMessages::error(const QString &text)
{
    runBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool DesktopMessages::askYesNo(const QString &text)
{
    return runBox(QMessageBox::Warning, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> DesktopMessages::inputText(const QString &caption, const QString &prompt, bool secret)
{
    QWidget *over = owner();
    QInputDialog dialog(over);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    // Wide enough for its caption to stand whole in the title bar.
    dialog.setMinimumWidth(dialog.fontMetrics().horizontalAdvance(caption) + 160);
    putInFront(dialog, over);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString DesktopMessages::chooseFile(FileDialog::Purpose purpose, const QString &caption, const QString &filter)
{
    QWidget *over = owner();
    FileDialog dialog(over, purpose, caption, filter, m_folder);
    putInFront(dialog.dialog(), over);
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
