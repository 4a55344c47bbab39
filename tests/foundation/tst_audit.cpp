#include "audit.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QtTest>

// The change history written with every change, on every engine the run offers.
class TestAudit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_t;
    Auditor m_auditor{[] {
        return AuditContext{QStringLiteral("علي"), QStringLiteral("PC-1"), QStringLiteral("1405/09/22"),
                            QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    }};

    // "action table id contract: field old>new; ..." per change, oldest first.
    QStringList history(Database &db)
    {
        QStringList out;
        QList<int> ids;
        (void)db.exec(QStringLiteral("SELECT \"ID\", action, table_name, row_id, contract, \"user\", date FROM audit_log ORDER BY \"ID\""), {},
                      [&](const QSqlQuery &q) {
                          ids << q.value(0).toInt();
                          out << QStringLiteral("%1 %2 %3 %4 %5 %6:")
                                     .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                          q.value(4).toString(), q.value(5).toString(), q.value(6).toString());
                      });
        for (int i = 0; i < ids.size(); ++i) {
            QStringList fields;
            (void)db.exec(QStringLiteral("SELECT field, old_value, new_value FROM audit_field WHERE log_id = ? ORDER BY \"ID\""),
                          {ids[i]}, [&](const QSqlQuery &q) {
                              fields << q.value(0).toString() + u' ' + q.value(1).toString() + u'>' + q.value(2).toString();
                          });
            out[i] += u' ' + fields.join(QStringLiteral("; "));
        }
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
        m_t = TestDatabase::create(engine, &why);
        QVERIFY2(m_t, qPrintable(why));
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
        const QString id = lines.value(QStringLiteral("ID")).toString();
        QVERIFY(lines.setValue(QStringLiteral("mablagh_sep"), qlonglong(5)).ok());
        QVERIFY(lines.setValue(QStringLiteral("gharardad"), QStringLiteral("12/7")).ok()); // same value
        QVERIFY(lines.post().ok());
        QVERIFY(lines.setValue(QStringLiteral("tozihat"), QStringLiteral("x")).ok());
        lines.cancel(); // nothing stored, nothing recorded
        QVERIFY(lines.remove().ok());
        const QString who = QStringLiteral("علي 1405/09/22:");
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
        QVERIFY(users.setValue(QStringLiteral("user name"), QStringLiteral("ali")).ok());
        QVERIFY(users.setValue(QStringLiteral("password"), QStringLiteral("$argon2id$secret-hash")).ok());
        QVERIFY(users.post().ok());
        const QString all = history(m_t->db()).join(u'\n');
        QVERIFY(!all.contains(QStringLiteral("secret-hash")));
        QVERIFY(all.contains(QStringLiteral("password >") + Auditor::kHidden));
    }

    void failedChangeLeavesNoHistory()
    {
        RecordSet contracts(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(contracts.open().ok());
        QVERIFY(contracts.append().ok());
        QVERIFY(contracts.setValue(QStringLiteral("gharardad"), QStringLiteral("1")).ok());
        QVERIFY(contracts.post().ok());
        QVERIFY(m_t->db().exec(QStringLiteral("DELETE FROM seporde")).ok());
        QVERIFY(contracts.setValue(QStringLiteral("tozihat"), QStringLiteral("late")).ok());
        QVERIFY(!contracts.post().ok());
        QCOMPARE(history(m_t->db()).size(), 1); // the insert only
    }

    void failedHistoryUndoesTheChange()
    {
        QVERIFY(m_t->db().exec(QStringLiteral("DROP TABLE audit_field")).ok());
        RecordSet types(m_t->db(), QStringLiteral("noe_seporde"));
        QVERIFY(types.open().ok());
        QVERIFY(types.append().ok());
        QVERIFY(types.setValue(QStringLiteral("cod"), 1).ok());
        QVERIFY(!types.post().ok());
        int rows = -1;
        QVERIFY(m_t->db().exec(QStringLiteral("SELECT COUNT(*) FROM noe_seporde"), {},
                               [&](const QSqlQuery &q) { rows = q.value(0).toInt(); }).ok());
        QCOMPARE(rows, 0);
        QCOMPARE(history(m_t->db()).size(), 0);
    }

    void unauditedTablesWriteNothing()
    {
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
        QVERIFY(lines.setValue(QStringLiteral("tik"), QStringLiteral("no")).ok());
        QVERIFY(lines.setValue(QStringLiteral("sh_name"), QStringLiteral("45")).ok());
        QVERIFY(lines.post().ok());
        const QStringList all = history(m_t->db());
        QCOMPARE(all.size(), 2);
        QVERIFY2(all[1].endsWith(QStringLiteral(": sh_name >45")), qPrintable(all[1]));
    }

    void deleteFromNarrowedColumnsRecordsTheWholeRow()
    {
        QVERIFY(m_t->db()
                    .exec(QStringLiteral("INSERT INTO seporde (gharardad, onvan_sherkat, mozo_gharardad) "
                                         "VALUES ('12', 'نمونه', 'آسفالت')"))
                    .ok());
        RecordSet contracts(m_t->db(), QStringLiteral("seporde"));
        QVERIFY(contracts.setColumns({QStringLiteral("gharardad")}).ok());
        QVERIFY(contracts.open().ok());
        QVERIFY(contracts.remove().ok());
        const QStringList all = history(m_t->db());
        QCOMPARE(all.size(), 1);
        QVERIFY2(all[0].contains(QStringLiteral("mozo_gharardad آسفالت>")), qPrintable(all[0]));
        QVERIFY2(all[0].contains(QStringLiteral("onvan_sherkat نمونه>")), qPrintable(all[0]));
    }

    void twoWorkstationsBothRecorded()
    {
        auto other = m_t->connectAgain();
        other->setAuditor(&m_auditor);
        QVERIFY(m_t->db().exec(QStringLiteral("INSERT INTO sherkat (cod_sherkat, onvan_sherkat) VALUES (1, 'a')")).ok());
        RecordSet mine = RecordSet::companies(m_t->db());
        RecordSet theirs = RecordSet::companies(*other);
        QVERIFY(mine.open().ok());
        QVERIFY(theirs.open().ok());
        QVERIFY(mine.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("b")).ok());
        QVERIFY(theirs.setValue(QStringLiteral("onvan_sherkat"), QStringLiteral("c")).ok());
        QVERIFY(mine.post().ok());
        QVERIFY(theirs.post().ok());
        const QStringList h = history(m_t->db());
        QCOMPARE(h.size(), 2);
        QVERIFY(h[0].endsWith(QStringLiteral("onvan_sherkat a>b")));
        QVERIFY(h[1].endsWith(QStringLiteral("onvan_sherkat a>c"))); // the later save wins, both recorded
    }
};

QTEST_GUILESS_MAIN(TestAudit)
#include "tst_audit.moc"
