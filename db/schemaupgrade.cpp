#include "schemaupgrade.h"

#include "amount.h"
#include "database.h"
#include "schema.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

struct LiveColumn
{
    QString name;
    QString type;
    int width = 0; // 0: none, or not held to
    bool nullable = true;
};

struct LiveTable
{
    QString name;
    QList<LiveColumn> columns;

    const LiveColumn *column(const QString &wanted) const
    {
        for (const LiveColumn &c : columns) {
            if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
};

// The tables as the catalogue has them, by lower-case name: names are
// matched as the rest of the program matches them (Database::missingTables).
Status readTables(Database &db, QHash<QString, LiveTable> *tables)
{
    tables->clear();
    return db.exec(db.dialect().columnsQuery(), {}, [&](const QSqlQuery &q) {
        const QString table = q.value(0).toString();
        LiveTable &t = (*tables)[table.toLower()];
        t.name = table;
        t.columns << LiveColumn{q.value(1).toString(), q.value(2).toString(),
                                q.value(3).isNull() ? 0 : q.value(3).toInt(),
                                q.value(4).toString().compare(QStringLiteral("NO"), Qt::CaseInsensitive) != 0};
    });
}

// The schema's table and field of a name as the database spells it.
const TableDef *schemaTable(const QString &name)
{
    for (const TableDef &t : Schema::tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

const FieldDef *schemaField(const TableDef &table, const QString &name)
{
    for (const FieldDef &f : table.fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

const IndexDef *schemaIndex(const QString &name)
{
    for (const IndexDef &i : Schema::indexes()) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

// A table that cannot take its key in place is made again in this
// version's form under a passing name, keeps the columns of its own that
// this version does not know, gets its rows (numbered afresh by the key),
// and takes the old one's name, indexes and triggers.
Status rebuild(Database &db, const TableDef &def, const LiveTable &live)
{
    const Dialect &d = db.dialect();
    QStringList carried;
    if (Status st = db.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? "
                                           "AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
                            {live.name}, [&](const QSqlQuery &q) { carried << q.value(0).toString(); });
        !st.ok())
        return st;
    TableDef fresh = def;
    fresh.name = live.name + QStringLiteral("_upgraded");
    if (Status st = db.exec(d.createTable(fresh)); !st.ok())
        return st;
    QStringList copied;
    for (const LiveColumn &c : live.columns) {
        copied << d.quote(c.name);
        if (schemaField(def, c.name))
            continue;
        if (Status st = db.exec(QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(d.quote(fresh.name), d.quote(c.name), c.type));
            !st.ok())
            return st;
    }
    const QString columns = copied.join(QStringLiteral(", "));
    // The rename leaves views that name the table as they are: they read the
    // new one, where a checked rename would refuse them while the name is free.
    const QStringList steps{
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(d.quote(fresh.name), columns, d.quote(live.name)),
        QStringLiteral("DROP TABLE ") + d.quote(live.name),
        QStringLiteral("PRAGMA legacy_alter_table = ON"),
        d.renameTable(fresh.name, live.name),
    };
    Status st;
    for (const QString &sql : steps + carried) {
        if (st = db.exec(sql); !st.ok())
            break;
    }
    (void)db.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    return st;
}

} // namespace

QString SchemaUpgrade::Change::describe() const
{
    switch (kind) {
    case Kind::Widen:
        return QStringLiteral("ستون «%1» جدول «%2» از %3 به %4 نويسه پهن شد").arg(name, table).arg(fromWidth).arg(toWidth);
    case Kind::AddColumn: return QStringLiteral("ستون «%1» به جدول «%2» افزوده شد").arg(name, table);
    case Kind::AddKey: return QStringLiteral("كليد «%1» به جدول «%2» افزوده شد و رديف هاي آن شماره گرفتند").arg(name, table);
    case Kind::AddIndex: return QStringLiteral("فهرست «%1» روي جدول «%2» ساخته شد").arg(name, table);
    }
    return {};
}

Status SchemaUpgrade::pending(Database &db, QList<Change> *changes)
{
    changes->clear();
    QHash<QString, LiveTable> live;
    if (Status st = readTables(db, &live); !st.ok())
        return st;
    QSet<QString> indexes;
    if (Status st = db.exec(db.dialect().indexesQuery(), {},
                            [&](const QSqlQuery &q) { indexes.insert(q.value(1).toString().toLower()); });
        !st.ok())
        return st;

    for (const TableDef &def : Schema::tables()) {
        const auto found = live.constFind(def.name.toLower());
        if (found == live.cend() || Schema::isOptional(def.name))
            continue;
        for (const FieldDef &f : def.fields) {
            const LiveColumn *c = found->column(f.name);
            if (!c) {
                Change add;
                add.kind = f.type == FieldType::Key ? Change::Kind::AddKey : Change::Kind::AddColumn;
                add.table = found->name;
                add.name = f.name;
                *changes << add;
            } else if (f.type == FieldType::Text && c->width > 0 && c->width < f.width) {
                Change widen;
                widen.kind = Change::Kind::Widen;
                widen.table = found->name;
                widen.name = c->name;
                widen.fromWidth = c->width;
                widen.toWidth = f.width;
                widen.nullable = c->nullable;
                *changes << widen;
            }
        }
    }
    for (const IndexDef &index : Schema::indexes()) {
        const auto found = live.constFind(index.table.toLower());
        if (found == live.cend() || indexes.contains(index.name.toLower()))
            continue;
        Change add;
        add.kind = Change::Kind::AddIndex;
        add.table = found->name;
        add.name = index.name;
        *changes << add;
    }
    return Status::success();
}

bool SchemaUpgrade::blocksWrites(const QList<Change> &changes)
{
    return std::any_of(changes.begin(), changes.end(), [](const Change &c) { return c.kind != Change::Kind::AddIndex; });
}

Status SchemaUpgrade::apply(Database &db, const QList<Change> &changes)
{
    if (changes.isEmpty())
        return Status::success();
    const Dialect &d = db.dialect();
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    auto failed = [](const QString &table, const Status &st) {
        return Status::failure(QStringLiteral("به روز كردن جدول %1: %2").arg(table, st.message()));
    };

    // Tables made again rather than altered.
    QSet<QString> rebuilt;
    if (!d.addsKeyInPlace()) {
        QHash<QString, LiveTable> live;
        for (const Change &c : changes) {
            if (c.kind != Change::Kind::AddKey || rebuilt.contains(c.table))
                continue;
            if (live.isEmpty()) {
                if (Status st = readTables(db, &live); !st.ok())
                    return failed(c.table, st);
            }
            if (Status st = rebuild(db, *schemaTable(c.table), live.value(c.table.toLower())); !st.ok())
                return failed(c.table, st);
            rebuilt.insert(c.table);
        }
    }
    for (const Change &c : changes) {
        if (rebuilt.contains(c.table) && c.kind != Change::Kind::AddIndex)
            continue; // made in this version's form
        QString sql;
        if (c.kind == Change::Kind::AddIndex) {
            sql = d.createIndexIfMissing(*schemaIndex(c.name));
        } else {
            FieldDef named = *schemaField(*schemaTable(c.table), c.name);
            named.name = c.name; // as the database spells it
            sql = c.kind == Change::Kind::Widen ? d.widenColumn(c.table, named, c.nullable) : d.addColumn(c.table, named);
        }
        if (Status st = db.exec(sql); !st.ok())
            return failed(c.table, st);
    }
    return tx.commit();
}

namespace {

// The smallest magnitude a column of this type cannot take on a server:
// 10^18 for DECIMAL(18,0), 2^31 for a 32-bit integer (one more on the
// negative side, which the check below allows for).
qint64 limitOf(FieldType type)
{
    return type == FieldType::Decimal ? 1000000000000000000LL : 2147483648LL;
}

// Whether a value read as text is past its column's limit; *number is
// false for a text that is no number at all. A number inside the limit
// (a fraction among them) is not.
bool pastLimit(FieldType type, const QString &text, bool *number)
{
    *number = true;
    const qint64 limit = limitOf(type);
    if (const std::optional<qint64> whole = Amount::fromVariant(text)) {
        if (type == FieldType::Decimal)
            return *whole >= limit || *whole <= -limit;
        return *whole >= limit || *whole < -limit;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value)) {
        *number = false;
        return true;
    }
    // Whole numbers past 64 bits, and numbers an engine holds as floating point.
    return std::fabs(value) >= double(limit);
}

} // namespace

QString SchemaUpgrade::Excess::describe() const
{
    // One pass over the text: a value is never read for place markers.
    const QString row = QString::number(id);
    if (!number)
        return QStringLiteral("مقدار «%1» در ستون «%2» رديف %3 جدول «%4» عدد نيست").arg(value, column, row, table);
    if (type == FieldType::Decimal)
        return QStringLiteral("مقدار %1 در ستون «%2» رديف %3 جدول «%4» بيش از 18 رقم دارد").arg(value, column, row, table);
    return QStringLiteral("مقدار %1 در ستون «%2» رديف %3 جدول «%4» بيرون از حد عدد صحيح (2147483647) است")
        .arg(value, column, row, table);
}

QString SchemaUpgrade::pastLimitsHeading(qsizetype count)
{
    return QStringLiteral("در اين پايگاه داده %1 مقدار از حد ستون خود بيرون است و پايگاه داده سرور آن را "
                          "نمي پذيرد؛ پيش از انتقال به سرور آن ها را اصلاح كنيد:")
        .arg(count);
}

Status SchemaUpgrade::pastLimits(Database &db, QList<Excess> *found)
{
    found->clear();
    QStringList missing;
    if (Status st = db.missingTables(&missing); !st.ok())
        return st;
    const Dialect &d = db.dialect();
    for (const TableDef &t : Schema::tables()) {
        if (missing.contains(t.name) || !t.field(Schema::kKey))
            continue;
        QList<const FieldDef *> numeric;
        for (const FieldDef &f : t.fields) {
            if (f.type == FieldType::Decimal || f.type == FieldType::Integer)
                numeric << &f;
        }
        if (numeric.isEmpty())
            continue;
        // Only the rows that may hold one are read: a magnitude at the limit
        // or past it (SQLite orders a text after every number, so its texts
        // are among them); each value is then judged here, alike on every engine.
        QStringList columns{d.quote(Schema::kKey)};
        QStringList where;
        QVariantList binds;
        for (const FieldDef *f : std::as_const(numeric)) {
            const QString c = d.quote(f->name);
            columns << QStringLiteral("CAST(%1 AS VARCHAR(100))").arg(c);
            // The limits as decimals: a server would take them for the column's own type, which cannot hold them.
            where << QStringLiteral("%1 >= CAST(? AS DECIMAL(38,0)) OR %1 <= CAST(? AS DECIMAL(38,0))").arg(c);
            binds << limitOf(f->type) << -limitOf(f->type) - (f->type == FieldType::Integer ? 1 : 0);
        }
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                .arg(columns.join(QStringLiteral(", ")), d.quote(t.name),
                                     where.join(QStringLiteral(" OR ")), d.quote(Schema::kKey));
        const Status st = db.exec(sql, binds, [&](const QSqlQuery &q) {
            for (int i = 0; i < numeric.size(); ++i) {
                const QVariant v = q.value(i + 1);
                if (v.isNull())
                    continue;
                Excess e;
                e.value = v.toString();
                if (!pastLimit(numeric[i]->type, e.value, &e.number))
                    continue;
                e.table = t.name;
                e.id = q.value(0).toLongLong();
                e.column = numeric[i]->name;
                e.type = numeric[i]->type;
                found->append(e);
            }
        });
        if (!st.ok())
            return Status::failure(QStringLiteral("خواندن جدول %1: %2").arg(t.name, st.message()));
    }
    return Status::success();
}
