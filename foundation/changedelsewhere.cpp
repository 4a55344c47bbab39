/*
 * Builds the message: the fixed opening, then one caption-and-value line per typed field, with
 * empty values shown as kEmptyValue.
 */
#include "changedelsewhere.h"

#include <QStringList>

namespace ChangedElsewhere {

QString message(const QList<Typed> &typed)
{
    QStringList lines{kMessage};
    for (const Typed &t : typed)
        lines << kTypedValue.arg(t.caption, t.value.isEmpty() ? kEmptyValue : t.value);
    return lines.join(u'\n');
}

} // namespace ChangedElsewhere
