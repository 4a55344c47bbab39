/*
 * Builds a test office: a fresh test database for the chosen engine holding one masolin row, and a
 * test workstation on top of it. Helpers insert reference rows and read a table back as
 * "code|title" strings for comparison.
 */
#include "office.h"

#include "recordset.h"

// Returns nullptr on any failed step; a failed insert puts the status message in *why.
std::unique_ptr<Office> Office::create(const QString &settingsPassword, QString *why, const QString &engine)
{
    std::unique_ptr<Office> o(new Office);
    o->m_data = TestDatabase::create(engine, why);
    if (!o->m_data)
        return nullptr;
    // The masolin row must exist before the workstation is created, which is why it is inserted
    // here first.
    if (Status st = o->db().exec(QStringLiteral("INSERT INTO masolin (sal, date) VALUES (?, ?)"),
                                 {QStringLiteral("95"), QStringLiteral("1395/02/05")});
        !st.ok()) {
        *why = st.message();
        return nullptr;
    }
    SiteSettings settings;
    // An empty password leaves the setting unset rather than storing an empty value.
    if (!settingsPassword.isEmpty())
        settings.setValue(SiteSettings::kSettingsPassword, settingsPassword);
    // The workstation is given the database, clock and messages that this object owns.
    o->m_station = TestWorkstation::create(*o->m_data, o->m_clock, o->messages, settings, why);
    if (!o->m_station)
        return nullptr;
    return o;
}

bool Office::addCompany(int code, const QString &name)
{
    // Returns only whether the insert succeeded; the caller decides what a rejected row means.
    return db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (?, ?)"), {code, name})
        .ok();
}

bool Office::addDepositType(int code, const QString &title)
{
    return db().exec(QStringLiteral("INSERT INTO noe_seporde (cod, onvan) VALUES (?, ?)"), {code, title}).ok();
}

bool Office::addContract(const QString &contract, const QString &company)
{
    return db().exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat) VALUES (?, ?)"),
                     {contract, company})
        .ok();
}

QStringList Office::stored(const QString &table, const QString &codeField, const QString &titleField)
{
    RecordSet rows(db(), table);
    QStringList out;
    // A table that cannot be opened gives a single "<unreadable>" entry, so a comparison against
    // expected rows fails visibly.
    if (!rows.open().ok())
        return {QStringLiteral("<unreadable>")};
    for (int i = 0; i < rows.count(); ++i) {
        // Each entry joins code and title with '|', e.g. code 1 and title "A" give "1|A".
        out << rows.valueAt(i, rows.fieldIndex(codeField)).toString() + u'|'
                + rows.valueAt(i, rows.fieldIndex(titleField)).toString();
    }
    return out;
}
