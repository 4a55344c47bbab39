#include "filedialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstring>

namespace {

// The second process: tries at once to take the write lock of the database.
const char kTryLock[] = "--try-write-lock";

// Prints "free" when the write lock could be had, "locked" when another
// process holds it, anything else for an error.
int tryWriteLock(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (!db.open()) {
            out << "error: " << db.lastError().text();
            return 2;
        }
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            q.exec(QStringLiteral("ROLLBACK"));
            out << "free";
        } else {
            const QString why = q.lastError().text();
            out << (why.contains(QStringLiteral("locked")) ? QStringLiteral("locked") : QStringLiteral("error: ") + why);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    return 0;
}

// The program's embedded database as it runs: a WAL database in a folder of
// its own, one connection reading and another holding the write lock inside
// a transaction, as during a save.
class LockedDatabase
{
public:
    bool open(QString *why)
    {
        file = m_dir.filePath(QStringLiteral("deposit.db"));
        for (const QString &name : {m_reader, m_writer}) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            if (!db.open()) {
                *why = db.lastError().text();
                return false;
            }
        }
        QSqlQuery reader(QSqlDatabase::database(m_reader));
        QSqlQuery writer(QSqlDatabase::database(m_writer));
        if (!reader.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
            || !reader.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"))
            || !reader.exec(QStringLiteral("INSERT INTO t VALUES (1)")) || !reader.exec(QStringLiteral("SELECT x FROM t"))
            || !reader.next() || !writer.exec(QStringLiteral("BEGIN IMMEDIATE"))
            || !writer.exec(QStringLiteral("INSERT INTO t VALUES (2)"))) {
            *why = reader.lastError().text() + writer.lastError().text();
            return false;
        }
        return true;
    }

    ~LockedDatabase()
    {
        for (const QString &name : {m_reader, m_writer}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    QString folder() const { return m_dir.path(); }
    QString file;

private:
    QTemporaryDir m_dir;
    const QString m_reader = QStringLiteral("reader");
    const QString m_writer = QStringLiteral("writer");
};

} // namespace

// The file dialog never looks inside the files it lists: listing the folder
// of the embedded database leaves the program's locks on it in place.
class TestFileDialog : public QObject
{
    Q_OBJECT

private:
    // What a second process finds when it tries to write.
    static QString otherProcess(const QString &file)
    {
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kTryLock), file});
        if (!other.waitForFinished(60000))
            return QStringLiteral("no answer");
        return QString::fromLocal8Bit(other.readAllStandardOutput()).trimmed();
    }

private Q_SLOTS:
    void lockSurvivesListingItsFolder_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("databaseShown");
        QTest::addColumn<QString>("found");
        const QString pictures = QStringLiteral("تصاوير (*.jpg *.png)");
        const QString everything = QStringLiteral("همه فايل ها (*)");
        // What a dialog that sniffs file types does to each file: the test sees the lock go.
        QTest::newRow("opening and closing its files drops the lock") << "open and close" << QString() << false << "free";
        QTest::newRow("the open dialog for pictures") << "open dialog" << pictures << false << "locked";
        QTest::newRow("the open dialog showing the database") << "open dialog" << everything << true << "locked";
        QTest::newRow("the save dialog showing the database") << "save dialog" << everything << true << "locked";
    }

    void lockSurvivesListingItsFolder()
    {
        QFETCH(QString, action);
        QFETCH(QString, filter);
        QFETCH(bool, databaseShown);
        QFETCH(QString, found);
        LockedDatabase data;
        QString why;
        QVERIFY2(data.open(&why), qPrintable(why));
        const QStringList files{data.file, data.file + QStringLiteral("-wal"), data.file + QStringLiteral("-shm")};
        for (const QString &f : files)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(otherProcess(data.file), QStringLiteral("locked"));

        if (action == u"open and close") {
            for (const QString &f : files) {
                QFile file(f);
                QVERIFY(file.open(QIODevice::ReadOnly));
                file.close();
            }
        } else {
            const auto purpose = action == u"open dialog" ? FileDialog::Purpose::Open : FileDialog::Purpose::Save;
            FileDialog chooser(nullptr, purpose, QStringLiteral("انتخاب"), filter, data.folder());
            QFileDialog &dialog = chooser.dialog();
            QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(data.folder()).canonicalPath());
            auto *model = dialog.findChild<QFileSystemModel *>();
            QVERIFY(model);
            QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
            dialog.show();
            // Every file of the folder listed, with its icon and type.
            const QString folder = model->rootPath();
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(loaded.cbegin(), loaded.cend(),
                                                 [&](const QList<QVariant> &a) { return a.value(0) == folder; }),
                                     30000);
            QCoreApplication::processEvents();
            // Shown, the database's files have their icons and types (hidden by a filter, they
            // are listed all the same).
            for (const QString &f : files) {
                const QModelIndex index = model->index(f);
                QCOMPARE(index.isValid(), databaseShown);
                if (index.isValid()) {
                    QVERIFY(!model->type(index).isEmpty());
                    QVERIFY(!model->fileIcon(index).isNull());
                }
            }
            dialog.reject();
        }
        QCOMPARE(otherProcess(data.file), found);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], kTryLock) == 0)
        return tryWriteLock(argc, argv);
    QApplication app(argc, argv);
    TestFileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
