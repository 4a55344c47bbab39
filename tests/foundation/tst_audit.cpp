/*
 * Checks the change history that the Auditor writes into audit_log as RecordSet edits are saved,
 * once for each database engine the run offers. initTestCase_data makes every test repeat per
 * engine, init builds a fresh TestDatabase and attaches the shared auditor, and cleanup drops the
 * database. history flattens audit_log into readable lines that the tests compare against. The
 * tests cover plain inserts, updates and deletes, hidden passwords, failed saves, unaudited tables
 * and the selection tick. They also cover deletes after another connection changed the row, the
 * encoding of stored changes, and the upgrade from the older per-field history tables.
 */
#include "audit.h"
#include "changedelsewhere.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QtTest>

// The change history written with every change, on every engine the run offers.
class TestAudit : public QObject
{
    Q_OBJECT

private:
    // A fresh database for each test, replaced in init and released in cleanup.
    std::unique_ptr<TestDatabase> m_t;
    // A fixed context of user, computer, date text and time, so every history line can be compared
    // exactly.
    Auditor m_auditor{[] {
        return AuditContext{QStringLiteral("علي"), QStringLiteral("PC-1"), QStringLiteral("1405/09/22"),
                            QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    }};

    // "action table id contract user date: field old>new; ..." per change, oldest first.
    QStringList history(Database &db)
    {
        QStringList out;
        (void)db.exec(QStringLiteral("SELECT action, table_name, row_id, contract, \"user\", date, changes FROM audit_log "
                                     "ORDER BY \"ID\""),
                      {}, [&](const QSqlQuery &q) {
                          QStringList fields;
                          // Each change shows as "field old>new", so an empty old value reads
                          // "field >new" and an empty new value reads "field old>".
                          for (const Auditor::FieldChange &c : Auditor::decode(q.value(6).toString()))
                              fields << c.field + u' ' + c.oldValue + u'>' + c.newValue;
                          // For example: "insert riz_seporde 5 12/7 علي 1405/09/22: gharardad
                          // >12/7".
                          out << QStringLiteral("%1 %2 %3 %4 %5 %6: %7")
                                     .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                          fields.join(QStringLiteral("; ")));
                      });
        return out;
    }

private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("engine");
        for (const QString &e : TestDatabase::engines())
            QTest::newRow(e.toUtf8()) << e;
    }

    void init()
    {
        QFETCH_GLOBAL(QString, engine);
        QString why;
        // On failure, create fills why, and QVERIFY2 shows that reason.
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
        // Only saves through RecordSet reach the auditor. Rows written with db.exec in later tests
        // add no history.
        m_t->db().setAuditor(&m_auditor);
    }

    void cleanup() { m_t.reset(); }

    void insertUpdateDelete()
    {
        RecordSet lines(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        QVERIFY(lines.append().ok());
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("12/7")).ok());
        QVERIFY(lines.setValue(QStringLiteral("mablagh_sep"), qlonglong(999999999999999999LL)).ok());
        QVERIFY(lines.post().ok());
        // The key exists only after the first post, and the expected lines below need it.
        const QString id = lines.value(QStringLiteral("ID")).toString();
        QVERIFY(lines.setValue(QStringLiteral("mablagh_sep"), qlonglong(5)).ok());
        // Setting a field to the value it already holds adds no entry, so the update records only
        // mablagh_sep.
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("12/7")).ok()); // same value
        QVERIFY(lines.post().ok());
        QVERIFY(lines.setValue(QStringLiteral("tozihat"), QStringLiteral("x")).ok());
        lines.cancel(); // nothing stored, nothing recorded
        QVERIFY(lines.remove().ok());
        const QString who = QStringLiteral("علي 1405/09/22:");
        // Insert lines list the fields that were set, with empty old values. Delete lines list
        // them with empty new values. The contract column carries the gharardad value.
        QCOMPARE(history(m_t->db()),
                 (QStringList{QStringLiteral("insert riz_seporde %1 12/7 ").arg(id) + who
                                  + QStringLiteral(" gharardad >12/7; mablagh_sep >999999999999999999"),
                              QStringLiteral("update riz_seporde %1 12/7 ").arg(id) + who
                                  + QStringLiteral(" mablagh_sep 999999999999999999>5"),
                              QStringLiteral("delete riz_seporde %1 12/7 ").arg(id) + who
                                  + QStringLiteral(" gharardad 12/7>; mablagh_sep 5>")}));
    }

    void passwordsAreNeverRecorded()
    {
        RecordSet users(m_t->db(), QStringLiteral("user_pas"));
        QVERIFY(users.open().ok());
        QVERIFY(users.append().ok());
        // The field name contains a space and is used as it stands.
        QVERIFY(users.setValue(QStringLiteral("user name"), QStringLiteral("ali")).ok());
        QVERIFY(users.setValue(QStringLiteral("password"), QStringLiteral("$argon2id$secret-hash")).ok());
        QVERIFY(users.post().ok());
        const QString all = history(m_t->db()).join(u'\n');
        QVERIFY(!all.contains(QStringLiteral("secret-hash")));
        // The password appears only as the hidden marker, as a new value with an empty old one.
        QVERIFY(all.contains(QStringLiteral("password >") + Auditor::kHidden));
    }

    void failedChangeLeavesNoHistory()
    {
        RecordSet contracts(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(contracts.open().ok());
        QVERIFY(contracts.append().ok());
        QVERIFY(contracts.setValue(QStringLiteral("gharardad"), QStringLiteral("1")).ok());
        QVERIFY(contracts.post().ok());
        // The row disappears behind the RecordSet through a direct statement, so the later post
        // finds nothing to update and fails.
        QVERIFY(m_t->db().exec(QStringLiteral("DELETE FROM seporde")).ok());
        QVERIFY(contracts.setValue(QStringLiteral("tozihat"), QStringLiteral("late")).ok());
        QVERIFY(!contracts.post().ok());
        QCOMPARE(history(m_t->db()).size(), 1); // the insert only
    }

    void failedHistoryUndoesTheChange()
    {
        // Once history writes fail, the save must fail too, and the row must not stay in
        // noe_seporde: the row and its history are kept together or not at all.
        const int logged = breakHistoryWrites(m_t->db());
        QCOMPARE(logged, 0);
        RecordSet types(m_t->db(), QStringLiteral("noe_seporde"));
        QVERIFY(types.open().ok());
        QVERIFY(types.append().ok());
        QVERIFY(types.setValue(QStringLiteral("cod"), 1).ok());
        QVERIFY(!types.post().ok());
        int rows = -1;
        QVERIFY(m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM noe_seporde"), {},
                               [&](const QSqlQuery &q) { rows = q.value(0).toInt(); }).ok());
        QCOMPARE(rows, 0);
        QVERIFY(m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM audit_log"), {},
                               [&](const QSqlQuery &q) { rows = q.value(0).toInt(); }).ok());
        QCOMPARE(rows, logged);
    }

    void unauditedTablesWriteNothing()
    {
        // user2 is not audited, so a successful save there writes nothing.
        RecordSet sessions(m_t->db(), QStringLiteral("user2"));
        QVERIFY(sessions.open().ok());
        QVERIFY(sessions.append().ok());
        QVERIFY(sessions.setValue(QStringLiteral("user"), QStringLiteral("ali")).ok());
        QVERIFY(sessions.post().ok());
        QCOMPARE(history(m_t->db()).size(), 0);
    }

    void selectionMarkIsNotRecorded()
    {
        RecordSet lines(m_t->db(), QStringLiteral("riz_seporde"));
        QVERIFY(lines.open().ok());
        QVERIFY(lines.append().ok());
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("9")).ok());
        QVERIFY(lines.post().ok());
        // Ticking alone writes no history; a tick together with a real change records the change only.
        QVERIFY(lines.setValue(QStringLiteral("tik"), QStringLiteral("ok")).ok());
        QVERIFY(lines.post().ok());
        QCOMPARE(history(m_t->db()).size(), 1);
        // Clearing the tick goes together with a real change, and only sh_name (empty before)
        // appears in the second line.
        QVERIFY(lines.setValue(QStringLiteral("tik"), QStringLiteral("no")).ok());
        QVERIFY(lines.setValue(QStringLiteral("sh_name"), QStringLiteral("45")).ok());
        QVERIFY(lines.post().ok());
        const QStringList all = history(m_t->db());
        QCOMPARE(all.size(), 2);
        QVERIFY2(all[1].endsWith(QStringLiteral(": sh_name >45")), qPrintable(all[1]));
    }

    void deleteFromNarrowedColumnsRecordsTheWholeRow()
    {
        // Inserted directly, so the delete below is the only line in the history.
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mozo_gharardad) "
                                         "VALUES ('12', 'نمونه', 'آسفالت')"))
                    .ok());
        RecordSet contracts(m_t->db(), QStringLiteral("seporde"));
        // The set reads only gharardad, yet the delete line must still show the other stored
        // fields.
        QVERIFY(contracts.setColumns({QStringLiteral("gharardad")}).ok());
        QVERIFY(contracts.open().ok());
        QVERIFY(contracts.remove().ok());
        const QStringList all = history(m_t->db());
        QCOMPARE(all.size(), 1);
        QVERIFY2(all[0].contains(QStringLiteral("mozo_gharardad آسفالت>")), qPrintable(all[0]));
        QVERIFY2(all[0].contains(QStringLiteral("onvan_sherkat نمونه>")), qPrintable(all[0]));
    }

    // A delete records the row as the database held it when it was deleted,
    // not as the snapshot read it; a delete refused because another
    // workstation changed the row records nothing.
    void deleteRecordsWhatWasStored_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("read");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<bool>("refusedFirst");
        // Rows where refusedFirst is false expect the first delete to go through despite the other
        // connection's change. Rows where it is true expect one refusal, after which a second
        // delete goes through.
        QTest::addColumn<QString>("recorded"); // what the delete's history says of the field
        QTest::newRow("register total changed there")
            << QStringLiteral("seporde") << QStringLiteral("mablagh_seporde") << QVariant(qlonglong(10))
            << QVariant(qlonglong(20)) << false << QStringLiteral("mablagh_seporde 20>");
        QTest::newRow("amount raised there, deleted again")
            << QStringLiteral("riz_seporde") << QStringLiteral("mablagh_sep") << QVariant(qlonglong(2000))
            << QVariant(qlonglong(2500)) << true << QStringLiteral("mablagh_sep 2500>");
        QTest::newRow("subject filled there, deleted again")
            << QStringLiteral("seporde") << QStringLiteral("mozo_gharardad") << QVariant() << QVariant(QStringLiteral("آسفالت"))
            << true << QStringLiteral("mozo_gharardad آسفالت>");
    }

    void deleteRecordsWhatWasStored()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, read);
        QFETCH(QVariant, theirs);
        QFETCH(bool, refusedFirst);
        QFETCH(QString, recorded);
        const QString contract = QStringLiteral("12/9");
        {
            RecordSet rows(m_t->db(), table);
            QVERIFY(rows.open().ok());
            QVERIFY(rows.append().ok());
            QVERIFY(rows.setValue(QStringLiteral("gharardad"), contract).ok());
            // A null read value leaves the field unset, so the row starts with it empty.
            if (!read.isNull())
                QVERIFY(rows.setValue(field, read).ok());
            QVERIFY(rows.post().ok());
        }
        RecordSet mine(m_t->db(), table);
        QVERIFY(mine.open().ok());
        // A second connection stands for the other workstation. It shares the auditor, so its
        // saves appear in the same history.
        auto other = m_t->connectAgain();
        other->setAuditor(&m_auditor);
        RecordSet theirRows(*other, table);
        QVERIFY(theirRows.open().ok());
        QVERIFY(theirRows.setValue(field, theirs).ok());
        QVERIFY(theirRows.post().ok());
        // The count so far: the insert and the other connection's update.
        const int changes = history(m_t->db()).size();

        Status st = mine.remove();
        if (refusedFirst) {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().startsWith(ChangedElsewhere::kChangedByAnother), qPrintable(st.message()));
            QCOMPARE(history(m_t->db()).size(), changes);
            // After the refusal, the second delete removes the row as it now stands.
            st = mine.remove();
        }
        QVERIFY2(st.ok(), qPrintable(st.message()));
        const QStringList all = history(m_t->db());
        QCOMPARE(all.size(), changes + 1);
        QVERIFY2(all.last().startsWith(QStringLiteral("delete %1 ").arg(table)), qPrintable(all.last()));
        // The recorded old value is the one the other connection stored, not the one this set
        // first read.
        QVERIFY2(all.last().contains(recorded), qPrintable(all.last()));
        QVERIFY2(all.last().contains(QStringLiteral("gharardad %1>").arg(contract)), qPrintable(all.last()));
    }

    void storedChangesReadBack_data()
    {
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        // Arabic-form letters must come back unchanged, not turned into their Persian forms.
        QTest::newRow("persian with arabic-form letters") << QStringLiteral("شركت ي ك") << QStringLiteral("شرکت ی ک");
        QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c'") << QStringLiteral("\\\"\\");
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\nb\tc\r") << QStringLiteral("\u0001\u001f");
        QTest::newRow("empty to text") << QString() << QStringLiteral("x");
        // Values that imitate the stored form must still come back exactly.
        QTest::newRow("text that looks like the stored form") << QStringLiteral("[{\"field\":\"a\"}]")
                                                              << QStringLiteral("]},{");
    }

    void storedChangesReadBack()
    {
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        const QList<Auditor::FieldChange> changes{{QStringLiteral("tozihat"), oldValue, newValue},
                                                  {QStringLiteral("gharardad"), newValue, oldValue}};
        // encode takes the table name as well, but decode needs only the stored text.
        const QList<Auditor::FieldChange> back = Auditor::decode(Auditor::encode(QStringLiteral("seporde"), changes));
        QCOMPARE(back.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(back[i].field, changes[i].field);
            QCOMPARE(back[i].oldValue, changes[i].oldValue);
            QCOMPARE(back[i].newValue, changes[i].newValue);
        }
        // A text that is not the stored form is shown as it stands, never dropped.
        const QList<Auditor::FieldChange> odd = Auditor::decode(QStringLiteral("not a list"));
        QCOMPARE(odd.size(), 1);
        QCOMPARE(odd[0].newValue, QStringLiteral("not a list"));
    }

    // A database whose history was kept one row per changed field is brought
    // into the current form by the set-up tool, nothing lost.
    void earlierHistoryFormIsUpgraded()
    {
        Database &db = m_t->db();
        const Dialect &d = db.dialect();
        // The older form built through the dialect, so it works on each engine: a log table
        // without a changes column plus a separate table with one row per changed field.
        const TableDef oldLog{QStringLiteral("audit_log"),
                              {{QStringLiteral("ID"), FieldType::Key, 0}, {QStringLiteral("user"), FieldType::Text, 50},
                               {QStringLiteral("computer"), FieldType::Text, 50},
                               {QStringLiteral("date"), FieldType::Text, 50},
                               {QStringLiteral("time"), FieldType::DateTime, 0},
                               {QStringLiteral("table_name"), FieldType::Text, 50},
                               {QStringLiteral("row_id"), FieldType::Integer, 0},
                               {QStringLiteral("action"), FieldType::Text, 10},
                               {QStringLiteral("contract"), FieldType::Text, 20}}};
        const TableDef oldField{QStringLiteral("audit_field"),
                                {{QStringLiteral("ID"), FieldType::Key, 0}, {QStringLiteral("log_id"), FieldType::Integer, 0},
                                 {QStringLiteral("field"), FieldType::Text, 50},
                                 {QStringLiteral("old_value"), FieldType::Text, 4000},
                                 {QStringLiteral("new_value"), FieldType::Text, 4000}}};
        // The current audit_log goes first, so the older one can take its name.
        QVERIFY(db.exec(QStringLiteral("DROP TABLE audit_log")).ok());
        QVERIFY(db.exec(d.createTable(oldLog)).ok());
        QVERIFY(db.exec(d.createTable(oldField)).ok());
        QVERIFY(db.exec(d.createIndex({QStringLiteral("ix_audit_log_row"), QStringLiteral("audit_log"),
                                       {QStringLiteral("table_name"), QStringLiteral("row_id")}}))
                    .ok());
        QVERIFY(db.exec(d.createIndex({QStringLiteral("ix_audit_field_log"), QStringLiteral("audit_field"),
                                       {QStringLiteral("log_id")}}))
                    .ok());
        // The field rows below refer to log IDs 1 and 2, the first two rows of this fresh log
        // table.
        const QString log = QStringLiteral("INSERT INTO audit_log (\"user\", date, table_name, row_id, action, contract) "
                                           "VALUES ('علي', '1404/01/05', ?, ?, ?, '7')");
        QVERIFY(db.exec(log, {QStringLiteral("seporde"), 1, QStringLiteral("insert")}).ok());
        QVERIFY(db.exec(log, {QStringLiteral("user_pas"), 2, QStringLiteral("update")}).ok());
        QVERIFY(db.exec(log, {QStringLiteral("seporde"), 1, QStringLiteral("delete")}).ok());
        const QString field = QStringLiteral("INSERT INTO audit_field (log_id, field, old_value, new_value) VALUES (?, ?, ?, ?)");
        QVERIFY(db.exec(field, {1, QStringLiteral("gharardad"), QString(), QStringLiteral("7")}).ok());
        QVERIFY(db.exec(field, {2, QStringLiteral("password"), Auditor::kHidden, Auditor::kHidden}).ok());
        // A second field for log 1, written after the password row. After the upgrade it joins log
        // 1's list behind gharardad.
        QVERIFY(db.exec(field, {1, QStringLiteral("tozihat"), QString(), QStringLiteral("it's \"new\"")}).ok());
        QVERIFY(!Auditor::isKept(db));

        bool upgraded = false;
        QVERIFY(Auditor::upgradeStore(db, &upgraded).ok());
        QVERIFY(upgraded);
        QVERIFY(Auditor::isKept(db));
        QVERIFY(db.missingTables().isEmpty());
        // The three log rows are kept with their fields. The delete has no field rows, so nothing
        // follows its colon, and the password keeps the hidden marker on both sides.
        QCOMPARE(history(db), (QStringList{
                                  QStringLiteral("insert seporde 1 7 علي 1404/01/05: gharardad >7; tozihat >it's \"new\""),
                                  QStringLiteral("update user_pas 2 7 علي 1404/01/05: password %1>%1").arg(Auditor::kHidden),
                                  QStringLiteral("delete seporde 1 7 علي 1404/01/05: ")}));
        // The per-field table no longer exists, so reading from it fails.
        QVERIFY(!db.exec(QStringLiteral("SELECT 1 FROM audit_field")).ok());
        // The earlier form's index is gone too: its name is free again.
        QVERIFY(db.exec(QStringLiteral("CREATE INDEX ix_audit_log_row ON audit_log (row_id)")).ok());
        // New changes go in the current form; a second run changes nothing.
        RecordSet types(db, QStringLiteral("noe_seporde"));
        QVERIFY(types.open().ok());
        QVERIFY(types.append().ok());
        QVERIFY(types.setValue(QStringLiteral("cod"), 3).ok());
        QVERIFY(types.post().ok());
        // Three upgraded lines plus the new insert.
        QCOMPARE(history(db).size(), 4);
        QVERIFY(Auditor::upgradeStore(db, &upgraded).ok());
        // A second run finds the current form and reports nothing upgraded.
        QVERIFY(!upgraded);
        QCOMPARE(history(db).size(), 4);
    }

    void twoWorkstationsBothRecorded()
    {
        auto other = m_t->connectAgain();
        other->setAuditor(&m_auditor);
        // Inserted directly, so neither set has recorded anything yet.
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (1, 'a')")).ok());
        RecordSet mine = RecordSet::companies(m_t->db());
        RecordSet theirs = RecordSet::companies(*other);
        QVERIFY(mine.open().ok());
        QVERIFY(theirs.open().ok());
        QVERIFY(mine.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("b")).ok());
        QVERIFY(theirs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("c")).ok());
        // This workstation saves first. The other then holds a stale "a".
        QVERIFY(mine.post().ok());
        // The other workstation still holds "a": its save is refused and recorded nowhere.
        const Status refused = theirs.post();
        QVERIFY(!refused.ok());
        QVERIFY2(refused.message().startsWith(ChangedElsewhere::kMessage), qPrintable(refused.message()));
        QCOMPARE(history(m_t->db()).size(), 1);
        // Saved again over the row as it now is, with the value it now holds as the old one.
        QCOMPARE(theirs.value(QStringLiteral("onvan_sherkat")).toString(), QStringLiteral("b"));
        QVERIFY(theirs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("c")).ok());
        QVERIFY(theirs.post().ok());
        const QStringList h = history(m_t->db());
        QCOMPARE(h.size(), 2);
        QVERIFY(h[0].endsWith(QStringLiteral("onvan_sherkat a>b")));
        // The second save records "b" as the old value, the value it replaced.
        QVERIFY(h[1].endsWith(QStringLiteral("onvan_sherkat b>c")));
    }
};

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
