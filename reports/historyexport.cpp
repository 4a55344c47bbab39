/*
 * Writes the history rows now shown to an .xls file: one caption row, then one row per shown
 * history row, in the column order shownColumns() gives. The file is opened once it is saved, and
 * its name is kept in m_written.
 */
#include "history.h"

#include "fileopener.h"
#include "historytexts.h"
#include "xlsfilename.h"
#include "xlswriter.h"

using namespace HistoryTexts;

const QList<QPair<QString, QString>> &ChangeHistory::shownColumns()
{
    static const QList<QPair<QString, QString>> columns{
        {kDate, kColDate},         {kTime, kColTime},     {kUser, kColUser},         {kComputer, kColComputer},
        {kTable, kColTable},       {kRowId, kColRecord},  {kActionText, kColAction}, {kContract, kColContract},
        {kField, kColField},       {kOld, kColOld},       {kNew, kColNew},
    };
    return columns;
}

QString ChangeHistory::fileNameFor(const QString &pathText)
{
    return XlsFileName::of(pathText);
}

Status ChangeHistory::exportXls(const QString &pathText, FileOpener &opener)
{
    // Cleared first, so any failed export leaves no written file name behind; it is set only after
    // save succeeds.
    m_written.clear();
    if (!m_shown || !m_shown->isOpen())
        return Status::failure(kNotShown);
    if (pathText.trimmed().isEmpty())
        return Status::failure(kNoPath);
    const RecordSet &rows = *m_shown;
    // The +1 is the caption row. Were kMaxRows 10, nine history rows would fit and a tenth would
    // be refused.
    if (rows.count() + 1 > XlsWriter::kMaxRows)
        return Status::failure(kTooManyRows.arg(XlsWriter::kMaxRows).arg(rows.count()));
    const QString fileName = fileNameFor(pathText);
    if (Status st = XlsFileName::makeFolder(fileName, kNoFolder); !st.ok())
        return st;

    // Each cell as the grid shows it: values are texts (an amount in its
    // digit groups), the record's ID a number.
    XlsWriter writer;
    QVariantList captions;
    QList<int> index;
    for (const auto &[field, caption] : shownColumns()) {
        captions << caption;
        index << rows.fieldIndex(field);
    }
    writer.addRow(captions);
    const int rowId = rows.fieldIndex(kRowId);
    for (int r = 0; r < rows.count(); ++r) {
        QVariantList cells;
        for (int i : std::as_const(index)) {
            const QVariant v = rows.valueAt(r, i);
            // Only the ID column keeps its stored variant, so the sheet gets a number; every other
            // cell becomes its text.
            cells << (i == rowId ? v : QVariant(v.toString()));
        }
        writer.addRow(cells);
    }
    if (Status st = writer.save(fileName); !st.ok())
        return st;
    m_written = fileName;
    opener.open(fileName);
    return Status::success();
}
