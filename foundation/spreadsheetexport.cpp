#include "spreadsheetexport.h"

#include "clock.h"
#include "database.h"
#include "dialect.h"
#include "fileopener.h"
#include "persiancalendar.h"
#include "recordset.h"
#include "schema.h"
#include "xlswriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kTable = QStringLiteral("riz_seporde");
const QString kYear = QStringLiteral("sal_bestankari");
const QString kAmount = QStringLiteral("mablagh_sep");
const QString kTotal = QStringLiteral("mablagh_sep_kol");
const QString kComma = QStringLiteral(",");
const QStringList kCommaFields = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                  QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};

Status storeFailed(const Status &why)
{
    return Status::failure(QStringLiteral("تغييرات رديف‌ها پيش از ساخت فايل Excel ثبت نشد؛ هيچ تغييري ذخيره نشد: ")
                           + why.message());
}

} // namespace

SpreadsheetExport::SpreadsheetExport(Database &db, const Clock &clock, FileOpener &opener)
    : m_db(db), m_clock(clock), m_opener(opener)
{
}

QString SpreadsheetExport::noPathMessage()
{
    return QStringLiteral("لطفا مسير ايجاد فايل را وارد کنيد");
}

Status SpreadsheetExport::run(const Request &request)
{
    m_written.clear();
    if (!hasPath(request.path))
        return Status::failure(noPathMessage());

    RecordSet rows(m_db, kTable);
    for (const QString &field : request.fields) {
        if (rows.fieldIndex(field) < 0)
            return Status::failure(QStringLiteral("فيلد «%1» در جدول «%2» وجود ندارد").arg(field, kTable));
    }
    // The database hands over only the lines that may match; the filter decides.
    if (Status st = rows.setReadCondition(request.filter); !st.ok())
        return st;
    if (Status st = rows.open(); !st.ok())
        return st;
    if (Status st = rows.setFilter(request.filter); !st.ok())
        return st;
    // Checked before anything is stored: the sheet must be able to hold every line.
    if (rows.count() > XlsWriter::kMaxRows || request.fields.size() > XlsWriter::kMaxColumns)
        return Status::failure(QStringLiteral("فايل Excel بيش از %1 رديف و %2 ستون نمي‌پذيرد؛ %3 رديف انتخاب شده است")
                                   .arg(XlsWriter::kMaxRows).arg(XlsWriter::kMaxColumns).arg(rows.count()));
    // The write-back and the file go together: the changes are committed only
    // once the file is in place, and the file is removed if the commit fails.
    Transaction tx(m_db);
    if (!tx.started().ok())
        return storeFailed(tx.started());
    if (Status st = storeBack(rows, request); !st.ok())
        return st;
    rows.first();

    const QString fileName = QFileInfo(fileNameFor(request.path)).absoluteFilePath();
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return Status::failure(QStringLiteral("پوشه «%1» ساخته نشد").arg(QDir::toNativeSeparators(folder)));
    if (Status st = writeFile(rows, request, fileName); !st.ok())
        return st;
    if (Status st = tx.commit(); !st.ok()) {
        QFile::remove(fileName);
        return storeFailed(st);
    }
    m_written = fileName;
    if (request.openFile)
        m_opener.open(fileName);
    return Status::success();
}

Status SpreadsheetExport::storeBack(RecordSet &rows, const Request &request)
{
    // A two-digit year is a change of data, kept in the change history: row by
    // row, through the record set. Such lines are few.
    const int referenceYear = PersianCalendar::fromGregorian(m_clock.today()).year;
    const int yearColumn = rows.fieldIndex(kYear);
    const int keyColumn = rows.fieldIndex(Schema::kKey);
    QVariantList keys;
    keys.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i) {
        keys << rows.valueAt(i, keyColumn);
        const QVariant &year = rows.valueAt(i, yearColumn);
        const QString yearText = year.isNull() ? QString() : year.toString();
        if (yearText.size() != 2)
            continue;
        rows.setPosition(i);
        Status st = rows.setValue(kYear, PersianCalendar::expandYear(yearText, referenceYear));
        if (st.ok())
            st = rows.post();
        if (!st.ok()) {
            rows.cancel();
            return storeFailed(st);
        }
    }
    // The separators and the copy of the amount: set-based, a batch of lines
    // per statement.
    const Dialect &d = m_db.dialect();
    QStringList sets;
    for (const QString &field : kCommaFields)
        sets << d.quote(field) + QStringLiteral(" = ?");
    if (request.copyAmountToTotal)
        sets << d.quote(kTotal) + QStringLiteral(" = ") + d.quote(kAmount);
    constexpr int kBatch = 500;
    for (qsizetype from = 0; from < keys.size(); from += kBatch) {
        const QVariantList batch = keys.mid(from, kBatch);
        QStringList marks(batch.size(), QStringLiteral("?"));
        QVariantList binds;
        for (int i = 0; i < kCommaFields.size(); ++i)
            binds << kComma;
        binds << batch;
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 IN (%4)")
                                .arg(d.quote(kTable), sets.join(QStringLiteral(", ")), d.quote(Schema::kKey),
                                     marks.join(QStringLiteral(", ")));
        if (Status st = m_db.exec(sql, binds); !st.ok())
            return storeFailed(st);
    }
    // The snapshot takes the stored values back (the transaction's own view).
    if (Status st = rows.refresh(); !st.ok())
        return storeFailed(st);
    return Status::success();
}

Status SpreadsheetExport::writeFile(const RecordSet &rows, const Request &request, const QString &fileName)
{
    QList<int> columns;
    for (const QString &field : request.fields)
        columns << rows.fieldIndex(field);
    XlsWriter writer;
    writer.setNumberFormats(request.integerFormat, request.realFormat);
    QVariantList cells;
    cells.reserve(columns.size());
    for (int r = 0; r < rows.count(); ++r) {
        cells.clear();
        for (int c : std::as_const(columns))
            cells << rows.valueAt(r, c);
        writer.addRow(cells);
    }
    return writer.save(fileName);
}
