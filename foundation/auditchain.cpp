/*
 * Keeps audit_log as a hash chain and checks it. Each new row takes the next place from the named
 * head row in audit_chain. It is hashed with libsodium's generic hash over its place, its values
 * and the previous digest, and its digest is then stored in the head, all in one transaction. Rows
 * written before the chain existed have no digest; they form an unchained start whose running
 * digest, the genesis, is kept in the head when ensureHead creates it. verify walks every row in
 * key order, recomputes each link and compares the end of the walk with the head, reporting the
 * first break it finds.
 */
#include "auditchain.h"

#include "database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <sodium.h>

#include <array>

namespace {

const QString kLog = QStringLiteral("audit_log");
const QString kSeq = QStringLiteral("chain_seq");
const QString kDigest = QStringLiteral("digest");

// These are verify's report texts; %1 and %2 are filled with row keys, chain places or counts.
const QString kNoTable = QStringLiteral("جدول تاريخچه تغييرات (%1) در پايگاه داده نيست");
const QString kOldForm =
    QStringLiteral("تاريخچه تغييرات هنوز زنجيره ندارد؛ آن را با deposit-admin init به روز كنيد");
const QString kNoHead = QStringLiteral("سر زنجيره تاريخچه (جدول audit_chain) نيست، ولي %1 رديف تاريخچه در زنجيره است");
const QString kMismatch = QStringLiteral("رديف %1 تاريخچه (جاي %2 زنجيره) با چكيده خود نمي خواند: "
                                         "مقدارهاي آن، چكيده آن يا رديف پيش از آن دست خورده است");
const QString kMissing = QStringLiteral("رديف جاي %1 زنجيره تاريخچه نيست (پيش از رديف %2)");
const QString kRepeated = QStringLiteral("رديف %1 تاريخچه جاي %2 زنجيره را دوباره دارد");
const QString kUnchainedAfter =
    QStringLiteral("رديف %1 تاريخچه چكيده ندارد، ولي پس از آغاز زنجيره نوشته شده است");
const QString kStartChanged = QStringLiteral("رديف هاي پيش از آغاز زنجيره (%1 رديف، تا رديف %2) دست خورده اند");
const QString kNewestMissing = QStringLiteral("رديف جاي %1 زنجيره، آخرين رديف هاي تاريخچه، نيست");
const QString kEmptied =
    QStringLiteral("جدول تاريخچه تغييرات خالي است يا رديفي از زنجيره ندارد، ولي سر زنجيره %1 رديف را نشان مي دهد");
const QString kHeadOff = QStringLiteral("سر زنجيره تاريخچه با آخرين رديف آن (رديف %1) نمي خواند");

// A place, or a run of places, in the chain.
QString places(qint64 from, qint64 to)
{
    // Gives one number for a single place and both ends otherwise. For example, places(4, 4) gives
    // "4" and places(4, 5) names 4 and 5.
    return from == to ? QString::number(from) : QStringLiteral("%1 تا %2").arg(from).arg(to);
}

bool hasTable(Database &db, const QString &name)
{
    return !db.handle().record(name).isEmpty();
}

void feed(crypto_generichash_state *state, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Each value with its length before it: no two rows give the same bytes.
    const quint64 size = quint64(bytes.size());
    std::array<unsigned char, 8> length{};
    // The length is written as eight bytes, least significant first, so the bytes fed do not
    // depend on the processor's byte order. For example, "ab","c" and "a","bc" give different
    // streams.
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(size >> (8 * i));
    crypto_generichash_update(state, length.data(), length.size());
    crypto_generichash_update(state, reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
}

QString timeText(const QDateTime &time)
{
    // A fixed pattern with whole seconds means that a time hashed at append and read back by
    // verify gives the same text; an invalid time hashes as empty text.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// The statements of appending, made once per engine.
struct AppendSql
{
    QString take; // moves the head's place on, giving the new place and the last digest
    QString insert;
    QString move; // stores the new row's digest in the head
    QString select; // the rows to walk, in key order
};

const AppendSql &appendSql(const Dialect &dialect)
{
    // Built once, on first use, for all three engines, and indexed by the number of the engine's
    // kind.
    static const std::array<AppendSql, 3> made = [] {
        std::array<AppendSql, 3> sql;
        for (Dialect::Kind kind : {Dialect::Kind::Sqlite, Dialect::Kind::PostgreSql, Dialect::Kind::SqlServer}) {
            const auto d = Dialect::create(kind);
            const QString head = d->quote(AuditChain::kHeadTable);
            const QString seq = d->quote(QStringLiteral("seq"));
            const QString digest = d->quote(kDigest);
            const QString name = d->quote(QStringLiteral("name"));
            AppendSql &s = sql[int(kind)];
            // Adds one to seq and returns the new seq together with the digest still stored, which
            // is the previous link's; SQL Server gives the same pair through OUTPUT INSERTED.
            s.take = kind == Dialect::Kind::SqlServer
                ? QStringLiteral("UPDATE %1 SET %2 = %2 + 1 OUTPUT INSERTED.%2, INSERTED.%3 WHERE %4 = ?")
                      .arg(head, seq, digest, name)
                : QStringLiteral("UPDATE %1 SET %2 = %2 + 1 WHERE %4 = ? RETURNING %2, %3").arg(head, seq, digest, name);
            QStringList columns;
            // The insert's column order is also the select's order after the key: values 1 to 9
            // are the entry, 10 is chain_seq and 11 is digest, as entryOf, genesisOf and verify
            // read them.
            for (const char *c : {"user", "computer", "date", "time", "table_name", "row_id", "action", "contract",
                                  "changes", "chain_seq", "digest"})
                columns << d->quote(QString::fromLatin1(c));
            s.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(d->quote(kLog), columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
            s.move = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(head, digest, name);
            s.select = QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1")
                           .arg(d->quote(Schema::kKey), columns.join(QStringLiteral(", ")), d->quote(kLog));
        }
        return sql;
    }();
    return made[int(dialect.kind())];
}

// A row of the walk's SELECT: the key, then the columns of the insert.
AuditChain::Entry entryOf(const QSqlQuery &q)
{
    // A null time becomes an invalid QDateTime, so timeText hashes it as empty text, just as
    // append did for an entry without a time.
    return {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).isNull() ? QDateTime() : q.value(4).toDateTime(),
            q.value(5).toString(), q.value(6).toInt(), q.value(7).toString(), q.value(8).toString(),
            q.value(9).toString()};
}

// The digest over the rows without one, in key order.
Status genesisOf(Database &db, QString *genesis)
{
    // Each row without a digest is chained on the one before it, with its key hashed in the place
    // of seq and the first row starting from an empty previous. Rows that have a digest are
    // skipped wherever they are.
    genesis->clear();
    return db.exec(appendSql(db.dialect()).select, {}, [&](const QSqlQuery &q) {
        if (q.value(11).toString().isEmpty())
            *genesis = AuditChain::digest(q.value(0).toLongLong(), entryOf(q), *genesis);
    });
}

struct Head
{
    // found is false when the table or its named row is absent; seq and digest describe the newest
    // link, and genesis is the digest of the unchained start.
    bool found = false;
    qint64 seq = 0;
    QString digest;
    QString genesis;
};

Status readHead(Database &db, Head *head)
{
    // Reset first, so a missing table or row leaves found false with a successful status.
    const Dialect &d = db.dialect();
    *head = Head();
    if (!hasTable(db, AuditChain::kHeadTable))
        return Status::success();
    return db.exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ?")
                       .arg(d.quote(QStringLiteral("seq")), d.quote(kDigest), d.quote(QStringLiteral("genesis")),
                            d.quote(AuditChain::kHeadTable), d.quote(QStringLiteral("name"))),
                   {AuditChain::kHeadName}, [&](const QSqlQuery &q) {
                       *head = {true, q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
                   });
}

} // namespace

QDateTime AuditChain::storedTime(const QDateTime &time)
{
    // Drops the milliseconds and keeps the date and time spec, so the stored time holds whole
    // seconds.
    if (!time.isValid())
        return time;
    QDateTime whole = time;
    whole.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return whole;
}

QString AuditChain::digest(qint64 seq, const Entry &e, const QString &previous)
{
    // sodium_init runs once, on the first digest; its result is not checked further.
    static const bool ready = sodium_init() >= 0; // picks the fastest code for this processor
    (void)ready;
    crypto_generichash_state state;
    // An unkeyed hash with the default output length; the result is returned as lowercase hex,
    // twice that many characters.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    // The place comes first and the previous digest last, so changing any value, moving a row to
    // another place or breaking the link before it changes the digest.
    for (const QString &value : {QString::number(seq), e.user, e.computer, e.date, timeText(e.time), e.table,
                                 QString::number(e.rowId), e.action, e.contract, e.changes, previous})
        feed(&state, value);
    std::array<unsigned char, crypto_generichash_BYTES> out{};
    crypto_generichash_final(&state, out.data(), out.size());
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out.data()), out.size()).toHex());
}

Status AuditChain::ensureHead(Database &db)
{
    // Nothing is made until both tables exist.
    if (!hasTable(db, kHeadTable) || !hasTable(db, kLog))
        return Status::success();
    Head head;
    // An existing head is left as it is, and a failed read returns its error.
    if (Status st = readHead(db, &head); !st.ok() || head.found)
        return st;
    QString genesis;
    if (Status st = genesisOf(db, &genesis); !st.ok())
        return st;
    const Dialect &d = db.dialect();
    // A new head starts at place 0 with its digest equal to the genesis, so the first chained row
    // links onto the unchained start.
    const QString columns = QStringList{d.quote(QStringLiteral("name")), d.quote(QStringLiteral("seq")),
                                        d.quote(kDigest), d.quote(QStringLiteral("genesis"))}
                                .join(QStringLiteral(", "));
    // Two workstations making it at once: the unique name keeps one, the
    // other's insert does nothing and its next statement finds that one.
    if (d.kind() == Dialect::Kind::SqlServer)
        return db.exec(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?) INSERT INTO %1 (%3) VALUES (?, 0, ?, ?)")
                           .arg(d.quote(kHeadTable), d.quote(QStringLiteral("name")), columns),
                       {kHeadName, kHeadName, genesis, genesis});
    return db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?, 0, ?, ?) ON CONFLICT DO NOTHING")
                       .arg(d.quote(kHeadTable), columns),
                   {kHeadName, genesis, genesis});
}

bool AuditChain::hasStarted(Database &db)
{
    Head head;
    // A failed read counts as not started.
    return readHead(db, &head).ok() && head.found && head.seq > 0;
}

Status AuditChain::append(Database &db, const Entry &e)
{
    const AppendSql &sql = appendSql(db.dialect());
    // The place and the previous digest come from the same UPDATE that moves the head on, made
    // first, rather than from a read followed by a later write.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    qint64 seq = -1;
    QString previous;
    const auto take = [&] {
        return db.exec(sql.take, {kHeadName}, [&](const QSqlQuery &q) {
            seq = q.value(0).toLongLong();
            previous = q.value(1).toString();
        });
    };
    if (Status st = take(); !st.ok())
        return st;
    // No row came back, so the head is missing: it is made and the take is tried once more. If
    // there is still no row, the result is a missing-head failure with no chained rows.
    if (seq < 0) {
        if (Status st = ensureHead(db); !st.ok())
            return st;
        if (Status st = take(); !st.ok())
            return st;
        if (seq < 0)
            return Status::failure(kNoHead.arg(0));
    }
    // For example, with the head at seq 4 and digest D, take gives seq 5 and previous D. The row
    // is hashed with both and stored at place 5, and its digest then replaces D in the head.
    const QString digest = AuditChain::digest(seq, e, previous);
    // An invalid time is stored as a typed null, which entryOf reads back as an invalid time.
    if (Status st = db.exec(sql.insert, {e.user, e.computer, e.date,
                                         e.time.isValid() ? QVariant(e.time) : QVariant(QMetaType::fromType<QDateTime>()),
                                         e.table, e.rowId, e.action, e.contract, e.changes, seq, digest});
        !st.ok())
        return st;
    if (Status st = db.exec(sql.move, {digest, kHeadName}); !st.ok())
        return st;
    return tx.commit();
}

Status AuditChain::verify(Database &db, Report *report)
{
    *report = Report();
    // A missing table, or a table without the chain columns, is a finding in the report rather
    // than a failed call; the returned Status fails only on database errors.
    const QSqlRecord log = db.handle().record(kLog);
    if (log.isEmpty()) {
        report->problem = kNoTable.arg(kLog);
        return Status::success();
    }
    if (!log.contains(kSeq) || !log.contains(kDigest)) {
        report->problem = kOldForm;
        return Status::success();
    }
    Head head;
    if (Status st = readHead(db, &head); !st.ok())
        return st;
    // The head's digest is reported even when the walk later finds a break.
    report->head = head.digest;

    QString problem;
    qint64 badId = -1;
    QString start; // the digest over the unchained start, as it is read
    qint64 lastStartId = -1;
    // lastSeq starts at 0, so the first chained row must hold place 1, the head's first take.
    qint64 lastSeq = 0;
    qint64 lastId = -1;
    QString last;
    const auto fail = [&](const QString &text, qint64 id) {
        problem = text;
        badId = id;
    };
    Status st = db.exec(appendSql(db.dialect()).select, {}, [&](const QSqlQuery &q) {
        // After the first problem, the remaining rows are only read through.
        if (!problem.isEmpty())
            return;
        const qint64 id = q.value(0).toLongLong();
        const QString stored = q.value(11).toString();
        // A row without a digest belongs to the start only while no chained row has been seen.
        if (stored.isEmpty()) {
            if (report->chained > 0)
                return fail(kUnchainedAfter.arg(id), id);
            ++report->unchained;
            lastStartId = id;
            start = digest(id, entryOf(q), start);
            return;
        }
        // At the first chained row, the start read so far must equal the genesis kept in the head;
        // this is checked only when a head exists.
        if (report->chained == 0 && head.found && start != head.genesis)
            return fail(kStartChanged.arg(report->unchained).arg(lastStartId), lastStartId);
        const qint64 seq = q.value(10).toLongLong();
        // Places must run 1, 2, 3 and so on in key order. For example, after place 3, a row at 6
        // reports places 4 to 5 missing, and a row at 3 or lower is reported as a repeat.
        if (seq > lastSeq + 1)
            return fail(kMissing.arg(places(lastSeq + 1, seq - 1)).arg(id), id);
        if (seq <= lastSeq)
            return fail(kRepeated.arg(id).arg(seq), id);
        // The first link is hashed on the start's digest, and each later one on the stored digest
        // before it.
        if (digest(seq, entryOf(q), report->chained == 0 ? start : last) != stored)
            return fail(kMismatch.arg(id).arg(seq), id);
        ++report->chained;
        lastSeq = seq;
        lastId = id;
        last = stored;
    });
    if (!st.ok())
        return st;
    if (problem.isEmpty()) {
        // The row-by-row walk passed; the checks below compare its end with the head.
        if (!head.found) {
            // Having no head is accepted only while nothing is chained.
            if (report->chained > 0)
                fail(kNoHead.arg(report->chained), -1);
        } else if (report->chained == 0 && head.seq > 0) {
            // The head has moved on, yet no chained row is left.
            fail(kEmptied.arg(head.seq), -1);
        } else if (report->chained == 0 && start != head.genesis) {
            // With no chained row, the start is compared with the genesis here, because the walk
            // never reached the check inside it.
            fail(kStartChanged.arg(report->unchained).arg(lastStartId), lastStartId);
        } else if (head.seq > lastSeq) {
            // Trailing places are gone. For example, a head at 5 with the last place at 3 names
            // places 4 to 5.
            fail(kNewestMissing.arg(places(lastSeq + 1, head.seq)), -1);
        } else if (head.seq != lastSeq || (report->chained > 0 && head.digest != last)) {
            // The head's place is behind the last row's, or its digest is not the last row's.
            fail(kHeadOff.arg(lastId), lastId);
        }
    }
    report->problem = problem;
    report->firstBadId = badId;
    // holds is true only when there is no problem; firstBadId stays -1 when no single row is at
    // fault.
    report->holds = problem.isEmpty();
    return Status::success();
}
