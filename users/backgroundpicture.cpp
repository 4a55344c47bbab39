/*
 * Turns picture numbers into stored paths under the shell's picture folder, and shows a chosen
 * picture through the caller's Display callback. Only after a picture has been shown is its path
 * stored, first in the user's account row and then in the signed-in user's cached values.
 * readFolder should run before pathOf and fileOf; until it succeeds the folder is empty.
 */
#include "backgroundpicture.h"

#include "messages.h"
#include "recordset.h"
#include "shell.h"
#include "workstation.h"

#include <QFileInfo>

namespace {

const QString kAccounts = QStringLiteral("user_pas");
const QString kImage = QStringLiteral("image");

} // namespace

const QList<int> &BackgroundPicture::buttonNumbers()
{
    // 35 numbers for the 7 by 5 grid of buttons, covering 1 to 36 without 21.
    static const QList<int> all{
        10, 3,  2,  20, 22, //
        11, 6,  5,  4,  23, //
        12, 9,  8,  7,  24, //
        19, 17, 15, 13, 25, //
        16, 18, 1,  14, 26, //
        31, 30, 29, 28, 27, //
        36, 35, 34, 33, 32,
    };
    return all;
}

BackgroundPicture::BackgroundPicture(Workstation &workstation, Shell &shell) : m_ws(workstation), m_shell(shell) {}

Status BackgroundPicture::readFolder()
{
    // Once a folder has been read it is kept; a failed read leaves it empty, so the next call
    // tries again.
    if (!m_folder.isEmpty())
        return Status::success();
    QString folder;
    if (Status st = m_shell.pictureFolder(&folder); !st.ok())
        return st;
    m_folder = folder;
    return Status::success();
}

QString BackgroundPicture::pathOf(int number) const
{
    // Plain concatenation with no separator added: with the folder "pics/" and number 7 the path
    // is "pics/7" followed by the suffix.
    return m_folder + QString::number(number) + Shell::kPictureSuffix;
}

QString BackgroundPicture::fileOf(int number) const
{
    // The form used to read the file on this workstation; pathOf's form is what gets stored.
    return m_shell.resolve(pathOf(number));
}

bool BackgroundPicture::choose(int number, const Display &display)
{
    return apply(pathOf(number), display);
}

bool BackgroundPicture::chooseFile(const QString &picked, const Display &display)
{
    // A non-empty pick replaces the remembered one even when applying it then fails.
    if (!picked.isEmpty())
        m_lastPicked = picked;
    if (m_lastPicked.isEmpty())
        return false;
    return apply(m_lastPicked, display);
}

// Checks in order that the file exists, is shown and is stored; each failure is shown as an error
// and ends the call. A store failure leaves the picture shown but not stored.
bool BackgroundPicture::apply(const QString &path, const Display &display)
{
    Messages &messages = m_ws.messages();
    const QString file = m_shell.resolve(path);
    // Anything else under that name (a folder, a FIFO, a picture too large)
    // is the display's to refuse, without reading it.
    if (!QFileInfo::exists(file)) {
        messages.error(Shell::kPictureMissing.arg(file));
        return false;
    }
    if (Status st = display(file); !st.ok()) {
        messages.error(st.message());
        return false;
    }
    if (Status st = store(path); !st.ok()) {
        messages.error(st.message());
        return false;
    }
    return true;
}

Status BackgroundPicture::store(const QString &path)
{
    // The maintenance account has no account row of its own.
    const int id = m_ws.user().accountId();
    // A negative ID means there is no account row, so nothing is stored and the call still
    // succeeds.
    if (id < 0)
        return Status::success();
    // The path is refused before the database is touched: 51 characters against the 50-character
    // column.
    if (path.size() > kImageWidth)
        return Status::failure(kPathTooLong.arg(path, QString::number(kImageWidth)));
    RecordSet rows(m_ws.db(), kAccounts);
    Status st = rows.open();
    // Each step runs only while the status is still OK, so the first failure is what gets
    // returned.
    if (st.ok() && !rows.locate(Schema::kKey, id))
        st = Status::failure(Shell::kAccountMissing.arg(m_ws.user().name()));
    if (st.ok())
        st = rows.setValue(kImage, path);
    if (st.ok())
        st = rows.post();
    if (!st.ok())
        return st;
    // The cached value changes only after the row has been posted.
    m_ws.user().setAccountValue(kImage, path);
    return Status::success();
}
