#pragma once

#include <QList>
#include <QString>

// What a screen says when its save or delete finds the row changed by
// another user since it was read: nothing is written, the row shows what is
// stored now, and a save's message keeps what was typed, so nothing typed is lost.
namespace ChangedElsewhere {

inline const QString kMessage = QStringLiteral(
    "اين رکورد را کاربر ديگري تغيير داده است؛ رکورد همان گونه که اکنون ثبت است نمايش داده مي شود و آنچه شما وارد کرده بوديد ثبت نشد:");
// A delete refused for the same reason: the row stays, shown as stored now.
// It opens as kMessage does; nothing was typed, so nothing is listed.
inline const QString kNotDeleted = QStringLiteral(
    "اين رکورد را کاربر ديگري تغيير داده است؛ رکورد همان گونه که اکنون ثبت است نمايش داده مي شود و حذف نشد");
// The opening both share, up to the semicolon.
inline const QString kChangedByAnother = kMessage.left(kMessage.indexOf(u'؛'));
// One typed value under the message: caption, then the value.
inline const QString kTypedValue = QStringLiteral("%1 : %2");
inline const QString kEmptyValue = QStringLiteral("(خالي)");

struct Typed
{
    QString caption;
    QString value; // as typed; empty for an emptied field
};

// The message with one line per typed value, in the order given.
QString message(const QList<Typed> &typed);

} // namespace ChangedElsewhere
