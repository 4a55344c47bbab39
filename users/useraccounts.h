#pragma once

#include "passwordhash.h"
#include "recordset.h"
#include "status.h"

#include <QList>
#include <QString>

#include <memory>

class Workstation;

// The user accounts (user_pas) as the accounts screen edits them: names,
// passwords and the six rights shown as check boxes. All texts of that
// screen stand here.
//
// A password is never shown and never stored as typed: typing one stores
// its argon2id hash. An edit of the current row stays pending until
// store() (or a move, save or leave) writes it.
class UserAccounts
{
public:
    // Texts of the screen.
    static inline const QString kCaption = QStringLiteral("سطح دستيابي كاربران");
    static inline const QString kHeading = QStringLiteral("تغيير و ايجاد سطح دسترسي كاربران ؟");
    static inline const QString kNameColumn = QStringLiteral("نام كاربر");
    static inline const QString kPasswordColumn = QStringLiteral("رمز عبور");
    static inline const QString kBasicGroup = QStringLiteral("اطلاعات اوليه");
    static inline const QString kEntryGroup = QStringLiteral("ورود اطلاعات");
    static inline const QString kSaveButton = QStringLiteral("ذخيره F2");
    static inline const QString kDeleteButton = QStringLiteral("حذف كاربر F7");
    static inline const QString kNewButton = QStringLiteral("كاربر جديد F5");
    static inline const QString kExitButton = QStringLiteral("خروج Esc");
    static inline const QString kSaveItem = QStringLiteral("ذخيره");
    static inline const QString kDeleteItem = QStringLiteral("حذف كاربر");
    static inline const QString kNewItem = QStringLiteral("كاربر جديد");
    static inline const QString kExitItem = QStringLiteral("خروج");
    static inline const QString kDeleteQuestion = QStringLiteral("آيا كاربر مورد نظر حذف شود ؟");
    static inline const QString kCountingUnits = QStringLiteral("واحد شمارش اجناس");
    static inline const QString kGoodsList = QStringLiteral("ليست كالاها");
    static inline const QString kRecipientsList = QStringLiteral("ليست گيرندگان");
    static inline const QString kGoodsIn = QStringLiteral("ورود كالا به انبار");
    static inline const QString kGoodsOut = QStringLiteral("خروج كالا از انبار");
    static inline const QString kDocumentApproval = QStringLiteral("تائیدیه سند");
    // Refusals of this system's own.
    static inline const QString kNameTooLong =
        QStringLiteral("نام كاربر حداكثر %1 حرف مي تواند باشد؛ «%2» %3 حرف دارد");
    static inline const QString kHashFailed = QStringLiteral("رمز عبور رمزنگاري نشد");
    static inline const QString kNotOpen = QStringLiteral("جدول كاربران باز نيست");

    // Field names.
    static inline const QString kName = QStringLiteral("user name");
    static inline const QString kPassword = QStringLiteral("password");
    static inline const QString kAll = QStringLiteral("all");
    static inline const QString kInsert = QStringLiteral("insert");
    static inline const QString kRead = QStringLiteral("read");
    static inline const QString kDelete = QStringLiteral("delet");
    static inline const QString kGranted = QStringLiteral("True");
    static inline const QString kDenied = QStringLiteral("False");
    static inline const QString kSetByExit = QStringLiteral("true");

    static constexpr int kNameWidth = 50;

    enum class Group { Basic, Entry };
    struct Right
    {
        QString field;
        QString caption;
        Group group;
    };
    // The six rights, in the order of their check boxes, three per group.
    static const QList<Right> &rights();

    explicit UserAccounts(Workstation &workstation);

    // Reads user_pas in full (again); the passwords column is hidden. The
    // record set is made by the first call and kept (rows() before it is invalid).
    Status open();
    // Drops the rows read; a pending edit is lost.
    void close();
    bool isOpen() const { return m_rows && m_rows->isOpen(); }
    RecordSet &rows() { return *m_rows; }

    // Whether the passwords column is shown: from the new-user command
    // until the next open().
    bool passwordsShown() const { return m_passwordsShown; }

    // New user: shows the passwords column, appends an empty row and
    // stores it; the new row is current.
    Status addUser();

    // Edits of the current row, left pending.
    Status setName(const QString &name);
    // An empty text leaves the stored password as it is.
    Status setPassword(const QString &password);
    Status setRight(const QString &field, bool granted);

    // Whether a right field reads as granted on the screen ("True" in any letter case).
    static bool reads(const QVariant &value);
    bool right(const QString &field) const;
    // Whether the current row / a visible row holds a password.
    bool hasPassword(int visibleRow) const;

    // Writes the pending edit of the current row, if any. On failure the
    // edit is dropped and the row shows its stored values again (those
    // another user stored meanwhile, when that is why it failed: the
    // message then lists what was typed).
    Status store();
    // Stores, then makes another visible row current.
    Status moveTo(int visibleRow);
    // Asks the delete question; Yes deletes the current row.
    Status removeCurrent();
    // Stores, then reads all rows again, keeping the current row.
    Status save();
    // The exit rule: a current row whose `all` reads as set gets "true" in
    // `delet`, `insert` and `read`; the pending edit is stored; the rows
    // are closed. The rows are closed even when storing fails.
    Status leave();

private:
    PasswordHash::Cost cost() const;

    Workstation &m_ws;
    std::unique_ptr<RecordSet> m_rows;
    bool m_passwordsShown = false;
};
