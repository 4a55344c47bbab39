/*
 * Holds the accounts table's record set and the edits the accounts screen makes to its current
 * row. Setters only change the current row. store() posts the row and cancels on failure, and
 * addUser, moveTo, save and leave all call it first, so a pending edit is written before the row
 * changes or the rows close. Rights are text fields holding the granted or denied word. Passwords
 * reach the row only as hashes, whose cost comes from a site setting.
 */
#include "useraccounts.h"

#include "messages.h"
#include "workstation.h"

namespace {

const QString kAccounts = QStringLiteral("user_pas");

} // namespace

// Built once on the first call; the order sets the check box order and the group of each box.
const QList<UserAccounts::Right> &UserAccounts::rights()
{
    static const QList<Right> all{
        {QStringLiteral("a_shomaresh_ajnas"), kCountingUnits, Group::Basic},
        {QStringLiteral("a_list_kalaha"), kGoodsList, Group::Basic},
        {QStringLiteral("a_list_girandgan"), kRecipientsList, Group::Basic},
        {QStringLiteral("v_anbar"), kGoodsIn, Group::Entry},
        {QStringLiteral("v_havale"), kGoodsOut, Group::Entry},
        {QStringLiteral("v_taid_sanad"), kDocumentApproval, Group::Entry},
    };
    return all;
}

UserAccounts::UserAccounts(Workstation &workstation) : m_ws(workstation) {}

PasswordHash::Cost UserAccounts::cost() const
{
    // Only the exact setting value "minimum" selects the minimum cost; any other value, including
    // a missing one, gives the interactive cost.
    return m_ws.settings().value(SiteSettings::kPasswordHashCost) == u"minimum" ? PasswordHash::minimum()
                                                                                : PasswordHash::interactive();
}

Status UserAccounts::open()
{
    // Every open hides the password column again until the next addUser.
    m_passwordsShown = false;
    // One record set for the whole run, so that a grid over it stays valid.
    if (!m_rows) {
        m_rows = std::make_unique<RecordSet>(m_ws.db(), kAccounts);
        QHash<QString, QString> captions{{kName, kNameColumn}, {kPassword, kPasswordColumn}};
        for (const Right &r : rights())
            captions.insert(r.field, r.caption);
        m_rows->setCaptions(captions);
    }
    return m_rows->open();
}

void UserAccounts::close()
{
    if (m_rows)
        m_rows->close();
}

Status UserAccounts::addUser()
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    // Set before anything can fail, so the column shows even when storing or appending fails.
    m_passwordsShown = true;
    // The previous row's pending edit is written first; if that fails, no row is appended.
    if (Status st = store(); !st.ok())
        return st;
    if (Status st = m_rows->append(); !st.ok())
        return st;
    // The empty row is posted at once; if posting fails, the append is cancelled so no unsaved row
    // stays current.
    if (Status st = m_rows->post(); !st.ok()) {
        m_rows->cancel();
        return st;
    }
    return Status::success();
}

Status UserAccounts::setName(const QString &name)
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    // The limit is 50; a 51-character name is refused with a message giving 50, the name and 51.
    if (name.size() > kNameWidth)
        return Status::failure(kNameTooLong.arg(QString::number(kNameWidth), name, QString::number(name.size())));
    // An unchanged, non-null name is not set again, so no pending edit is created.
    if (m_rows->hasCurrent() && m_rows->value(kName).toString() == name && !m_rows->value(kName).isNull())
        return Status::success();
    return m_rows->setValue(kName, name);
}

Status UserAccounts::setPassword(const QString &password)
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    // An empty text returns success without touching the row, so the stored hash stays.
    if (password.isEmpty())
        return Status::success();
    const QString hash = PasswordHash::hash(password, cost());
    // An empty hash means hashing failed; nothing is written.
    if (hash.isEmpty())
        return Status::failure(kHashFailed);
    return m_rows->setValue(kPassword, hash);
}

Status UserAccounts::setRight(const QString &field, bool granted)
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    // The field name is passed through unchecked; granted writes "True", otherwise "False".
    return m_rows->setValue(field, granted ? kGranted : kDenied);
}

bool UserAccounts::reads(const QVariant &value)
{
    // Case-insensitive, so the "true" that leave() writes also reads as granted.
    return value.toString().compare(kGranted, Qt::CaseInsensitive) == 0;
}

bool UserAccounts::right(const QString &field) const
{
    return isOpen() && reads(m_rows->value(field));
}

bool UserAccounts::hasPassword(int visibleRow) const
{
    // Looks up the given visible row, not the current row.
    return isOpen() && !m_rows->valueAt(visibleRow, m_rows->fieldIndex(kPassword)).toString().isEmpty();
}

Status UserAccounts::store()
{
    // Closed rows have nothing pending, so this counts as success.
    if (!isOpen())
        return Status::success();
    Status st = m_rows->post();
    // Cancelling drops the pending edit, so the row shows its stored values again.
    if (!st.ok())
        m_rows->cancel();
    return st;
}

Status UserAccounts::moveTo(int visibleRow)
{
    if (Status st = store(); !st.ok())
        return st;
    // The position changes only after a successful store; a failed store keeps the current row.
    m_rows->setPosition(visibleRow);
    return Status::success();
}

Status UserAccounts::removeCurrent()
{
    if (!isOpen() || !m_rows->hasCurrent())
        return Status::success();
    // A No answer returns success with nothing changed.
    if (!m_ws.messages().askYesNo(kDeleteQuestion))
        return Status::success();
    // A half-typed edit of the row goes with it.
    m_rows->cancel();
    return m_rows->remove();
}

Status UserAccounts::save()
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    if (Status st = store(); !st.ok())
        return st;
    // The current row's key is kept across the refresh; a null key, as with no current row, skips
    // the locate.
    const QVariant id = m_rows->value(Schema::kKey);
    if (Status st = m_rows->refresh(); !st.ok())
        return st;
    if (!id.isNull())
        m_rows->locate(Schema::kKey, id);
    return Status::success();
}

Status UserAccounts::leave()
{
    if (!isOpen())
        return Status::success();
    Status st = Status::success();
    // Only fields not already "true" are written, and writing stops at the first failure.
    if (m_rows->hasCurrent() && reads(m_rows->value(kAll))) {
        for (const QString &field : {kDelete, kInsert, kRead}) {
            if (m_rows->value(field).toString() != kSetByExit && st.ok())
                st = m_rows->setValue(field, kSetByExit);
        }
    }
    // After a failed write the pending edit is cancelled, not stored.
    if (st.ok())
        st = store();
    else
        m_rows->cancel();
    // The rows close on success and on failure alike.
    close();
    return st;
}
