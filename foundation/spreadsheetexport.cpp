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

#include <thread>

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

bool SpreadsheetExport::isSeparator(const QString &field)
{
    return kCommaFields.contains(field);
}

Status SpreadsheetExport::run(const Request &request)
{
    m_written.clear();
    if (!hasPath(request.path))
        return Status::failure(noPathMessage());
    RecordSet rows(m_db, kTable);
    // The database hands over only the lines that may match; the filter decides.
    if (Status st = rows.setReadCondition(request.filter); !st.ok())
        return st;
    if (Status st = rows.open(); !st.ok())
        return st;
    if (Status st = rows.setFilter(request.filter); !st.ok())
        return st;
    return run(request, rows);
}

void SpreadsheetExport::settle(bool stored)
{
    if (!m_pending)
        return;
    if (stored) {
        m_pending->confirm();
    } else {
        m_pending->restore();
        m_written.clear();
    }
    m_pending.reset();
}

Status SpreadsheetExport::run(const Request &request, RecordSet &rows)
{
    m_written.clear();
    m_pending.reset();
    if (!hasPath(request.path))
        return Status::failure(noPathMessage());
    for (const QString &field : request.fields + QStringList{Schema::kKey, kYear, kAmount}) {
        const int column = rows.fieldIndex(field);
        const bool stored = isSeparator(field) || (field == kTotal && request.copyAmountToTotal);
        if (column < 0 || (!stored && !rows.isRead(column)))
            return Status::failure(QStringLiteral("فيلد «%1» در جدول «%2» وجود ندارد").arg(field, kTable));
    }
    // Checked before anything is stored: the sheet must be able to hold every line.
    if (rows.count() > XlsWriter::kMaxRows || request.fields.size() > XlsWriter::kMaxColumns)
        return Status::failure(QStringLiteral("فايل Excel بيش از %1 رديف و %2 ستون نمي‌پذيرد؛ %3 رديف انتخاب شده است")
                                   .arg(XlsWriter::kMaxRows).arg(XlsWriter::kMaxColumns).arg(rows.count()));
    // The write-back and the file go together: the changes are committed only
    // once the new file is complete and in place, and the earlier file (or
    // none) comes back if the commit fails.
    const bool insideCallers = m_db.inTransaction();
    Transaction tx(m_db);
    if (!tx.started().ok())
        return storeFailed(tx.started());
    if (Status st = widenYears(rows); !st.ok())
        return st;
    rows.first();

    const QString fileName = QFileInfo(fileNameFor(request.path)).absoluteFilePath();
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return Status::failure(QStringLiteral("پوشه «%1» ساخته نشد").arg(QDir::toNativeSeparators(folder)));
    auto file = std::make_unique<SafeFile>(fileName);
    if (Status st = file->open(); !st.ok())
        return st;
    // The sheet is made from the rows on a thread of its own while the
    // separators are stored: nothing changes the rows meanwhile, and what
    // the statements store is known beforehand.
    XlsWriter sheet;
    std::thread making([&] { makeSheet(rows, request, sheet); });
    const Status stored = storeSeparators(rows, request);
    making.join();
    if (!stored.ok())
        return stored;
    if (Status st = sheet.save(*file); !st.ok())
        return st;
    if (Status st = file->place(); !st.ok())
        return st;
    if (Status st = tx.commit(); !st.ok()) {
        file->restore();
        return storeFailed(st);
    }
    if (insideCallers)
        m_pending = std::move(file);
    else
        file->confirm();
    m_written = fileName;
    if (request.openFile)
        m_opener.open(fileName);
    return Status::success();
}

Status SpreadsheetExport::widenYears(RecordSet &rows)
{
    // A two-digit year is a change of data, kept in the change history: row by
    // row, through the record set. Such lines are few.
    const int referenceYear = PersianCalendar::fromGregorian(m_clock.today()).year;
    const int yearColumn = rows.fieldIndex(kYear);
    for (int i = 0; i < rows.count(); ++i) {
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
    return Status::success();
}

Status SpreadsheetExport::storeSeparators(const RecordSet &rows, const Request &request)
{
    // The separators and the copy of the amount: set-based, a batch of lines
    // per statement. What they store is known, so the rows are not read
    // again: makeSheet() puts the same values in the sheet.
    const int keyColumn = rows.fieldIndex(Schema::kKey);
    QVariantList keys;
    keys.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i)
        keys << rows.valueAt(i, keyColumn);
    const Dialect &d = m_db.dialect();
    QStringList sets;
    for (const QString &field : kCommaFields)
        sets << d.quote(field) + QStringLiteral(" = ?");
    if (request.copyAmountToTotal)
        sets << d.quote(kTotal) + QStringLiteral(" = ") + d.quote(kAmount);
    constexpr int kBatch = 500;
    qsizetype stored = 0;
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
        int affected = 0;
        if (Status st = m_db.exec(sql, binds, {}, &affected); !st.ok())
            return storeFailed(st);
        stored += affected;
    }
    // A line deleted by another workstation since it was read would still
    // be in the sheet: nothing is stored and the user reads again.
    if (stored != keys.size())
        return storeFailed(Status::failure(
            QStringLiteral("%1 رديف از رديف‌هاي انتخاب شده در اين فاصله به وسيله كاربر ديگري حذف شده است؛ دوباره انتخاب كنيد")
                .arg(keys.size() - stored)));
    return Status::success();
}

void SpreadsheetExport::makeSheet(const RecordSet &rows, const Request &request, XlsWriter &writer)
{
    // Each sheet column: its record-set column, or a value the write-back stored.
    struct Cell
    {
        int column;
        bool comma;
    };
    QList<Cell> cells;
    for (const QString &field : request.fields) {
        if (isSeparator(field))
            cells << Cell{-1, true};
        else if (field == kTotal && request.copyAmountToTotal)
            cells << Cell{rows.fieldIndex(kAmount), false};
        else
            cells << Cell{rows.fieldIndex(field), false};
    }
    writer.setNumberFormats(request.integerFormat, request.realFormat);
    const QVariant comma(kComma);
    QVariantList values;
    values.reserve(cells.size());
    for (int r = 0; r < rows.count(); ++r) {
        values.clear();
        for (const Cell &cell : std::as_const(cells))
            values << (cell.comma ? comma : rows.valueAt(r, cell.column));
        writer.addRow(values);
    }
}
