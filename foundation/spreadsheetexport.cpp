#include "spreadsheetexport.h"

#include "clock.h"
#include "database.h"
#include "fileopener.h"
#include "persiancalendar.h"
#include "recordset.h"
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
    m_opener.open(fileName);
    return Status::success();
}

Status SpreadsheetExport::storeBack(RecordSet &rows, const Request &request)
{
    const int referenceYear = PersianCalendar::fromGregorian(m_clock.today()).year;
    for (int i = 0; i < rows.count(); ++i) {
        rows.setPosition(i);
        if (Status st = rows.edit(); !st.ok())
            return storeFailed(st);
        const QVariant year = rows.value(kYear);
        const QString yearText = year.isNull() ? QString() : year.toString();
        if (yearText.size() == 2) {
            if (Status st = rows.setValue(kYear, PersianCalendar::expandYear(yearText, referenceYear)); !st.ok())
                return storeFailed(st);
        }
        for (const QString &field : kCommaFields) {
            if (Status st = rows.setValue(field, kComma); !st.ok())
                return storeFailed(st);
        }
        if (request.copyAmountToTotal) {
            if (Status st = rows.setValue(kTotal, rows.value(kAmount)); !st.ok())
                return storeFailed(st);
        }
        if (Status st = rows.post(); !st.ok())
            return storeFailed(st);
    }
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
