/*
 * Builds a list of made-up contracts from the seed, then inserts `count` rows into riz_seporde
 * through one prepared INSERT inside one transaction. Rows cycle through the contracts in turn,
 * and the pass number decides whether a row is a deposit or a refund. All random values come from
 * one generator in a fixed order of draws, so the same seed gives the same rows, and reordering or
 * adding a draw changes every row after it.
 */
#include "linesdata.h"

#include "benchdata.h"
#include "database.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

namespace BenchLines {

namespace {

const QStringList &kinds()
{
    static const QStringList list = {
        QStringLiteral("سپرده تعهدات"), QStringLiteral("سپرده وجه الضمان"), QStringLiteral("سپرده بيمه"),
        QStringLiteral("سپرده ماليات"), QStringLiteral("سپرده خالص"),       QStringLiteral("سپرده مجدد"),
    };
    return list;
}

const QStringList &banks()
{
    static const QStringList list = {QStringLiteral("ملي ايران"), QStringLiteral("تجارت"), QStringLiteral("ملت"),
                                     QStringLiteral("صادرات"), QStringLiteral("سپه")};
    return list;
}

QString jalali(QRandomGenerator &rng)
{
    // Months 1–6 get 31 days, 7–11 get 30 and 12 gets 29. For example, month 7 allows days 1 to
    // 30, and the year falls in 1394 to 1403.
    const int month = 1 + int(rng.bounded(12));
    const int days = month <= 6 ? 31 : (month <= 11 ? 30 : 29);
    return QString::asprintf("%04d/%02d/%02d", 1394 + int(rng.bounded(10)), month, 1 + int(rng.bounded(days)));
}

} // namespace

Status fillLines(Database &db, int count, quint32 seed, QList<Contract> *contracts)
{
    // Refused before `contracts` is touched, so the caller's list stays as it was.
    if (count < 0)
        return Status::failure(QStringLiteral("تعداد سطرها منفي است"));
    const QStringList names = BenchData::companyNames(seed);
    // At least one contract even for tiny counts: count 0 or 15 gives 1, and count 45 gives 2.
    const int contractCount = std::max(1, count / kLinesPerContract);
    QRandomGenerator rng(seed ^ 0x5EEDu);
    // `contracts` must not be null; it is dereferenced here.
    contracts->clear();
    for (int c = 0; c < contractCount; ++c) {
        QString company = names[int(rng.bounded(quint32(names.size())))];
        // Contracts 49, 99, 149… get the apostrophe.
        if (c % 50 == 49)
            company += QStringLiteral(" O'Neil");
        // The trailing index keeps each number unique. For example, c = 123 gives "97/4/123".
        contracts->append({QStringLiteral("%1/%2/%3").arg(94 + c % 10).arg(1 + c % 40).arg(c), company});
    }

    const QStringList columns = {
        QStringLiteral("gharardad"),     QStringLiteral("onvan_sherkat"),    QStringLiteral("tarikh"),
        QStringLiteral("tozihat"),       QStringLiteral("mablagh_sep"),      QStringLiteral("sep_est"),
        QStringLiteral("mablagh_est"),   QStringLiteral("noe_seporde"),      QStringLiteral("t_gharardad"),
        QStringLiteral("shoamre_hesab"), QStringLiteral("bank"),             QStringLiteral("sh_bestankari"),
        QStringLiteral("radif_bestankari"), QStringLiteral("sal_bestankari"), QStringLiteral("sanad"),
        QStringLiteral("tik"),
    };
    const QString sql = BenchData::insertStatement(db.dialect(), QStringLiteral("riz_seporde"), columns);

    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    {
        // The inner block ends the query before the commit.
        QSqlQuery q(db.handle());
        if (!q.prepare(sql))
            return Status::failure(db.errorText(q.lastError()));
        for (int i = 0; i < count; ++i) {
            // Lines of a contract are spread over the table, as years of entry leave them.
            const Contract &k = (*contracts)[i % contractCount];
            // The pass over the contracts decides the row type: passes 0–11 give deposits and
            // 12–19 give refunds. With 2 contracts, i = 25 is pass 12, a refund.
            const bool deposit = (i / contractCount) % kLinesPerContract < 12;
            // A multiple of 1000 up to 10^12, which needs 64 bits.
            const qint64 amount = qint64(1000) * qint64(1 + rng.bounded(1000000000));
            q.bindValue(0, k.contract);
            q.bindValue(1, k.company);
            q.bindValue(2, jalali(rng));
            q.bindValue(3, kinds()[int(rng.bounded(quint32(kinds().size())))]);
            // Deposits carry the amount here with sep_est 1; refunds carry it in column 6 with
            // sep_est 2. The unused amount column is bound as a typed null.
            q.bindValue(4, deposit ? QVariant(qlonglong(amount)) : QVariant(QMetaType::fromType<qlonglong>()));
            q.bindValue(5, deposit ? 1 : 2);
            q.bindValue(6, deposit ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(amount)));
            q.bindValue(7, rng.bounded(2) ? QStringLiteral("تملک") : QStringLiteral("هزينه ای"));
            q.bindValue(8, jalali(rng));
            // Only refunds get an account number and bank; deposits bind empty strings.
            q.bindValue(9, deposit ? QString() : QString::number(1000000 + rng.bounded(8999999)));
            q.bindValue(10, deposit ? QString() : banks()[int(rng.bounded(quint32(banks().size())))]);
            q.bindValue(11, qlonglong(1 + rng.bounded(99999)));
            q.bindValue(12, qlonglong(1 + rng.bounded(40)));
            q.bindValue(13, qlonglong(1394 + rng.bounded(10)));
            q.bindValue(14, QString::number(rng.bounded(100000)));
            q.bindValue(15, rng.bounded(4) ? QStringLiteral("no") : QStringLiteral("ok"));
            if (!q.exec())
                return Status::failure(QStringLiteral("سطر %1: %2").arg(i + 1).arg(db.errorText(q.lastError())));
        }
    }
    return tx.commit();
}

} // namespace BenchLines
