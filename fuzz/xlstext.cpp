// Text cells of the .xls writer: the shared string table (CONTINUE records
// past 8224 bytes, one- and two-byte characters, EXTSST) written on its own
// and inside a whole workbook, which is then read back through its compound
// file container and compared cell by cell.
//
// Input: cell texts separated by line feeds. Bits of the first byte stretch
// some cells past a record's size, and every row also gets a cell mixing
// right-to-left and non-BMP text with the row's first cell.

#include "fuzzinput.h"
#include "sharedstrings.h"
#include "sstreader.h"
#include "storedtext.h"
#include "xlswriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <map>
#include <utility>

namespace {

using FuzzInput::expect;

constexpr int kColumns = 5;
constexpr int kMaxCells = 48;

QString stretched(const QString &text, qsizetype length)
{
    if (text.isEmpty())
        return text;
    QString out;
    out.reserve(length + text.size());
    while (out.size() < length)
        out += text;
    return out;
}

// Every fuzz run writes into the same scratch file, removed at exit; in
// memory when /dev/shm is there, since the save ends with a sync to disk.
const QString &scratchFile()
{
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm"))
                                 ? QStringLiteral("/dev/shm/deposit-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/deposit-fuzz-XXXXXX"));
    static const QString path = dir.path() + QStringLiteral("/sheet.xls");
    expect(dir.isValid(), "no temporary folder");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const quint8 stretch = data[0];
    const QString input = FuzzInput::text(data, size);
    QStringList cells = input.split(u'\n');
    if (cells.size() > kMaxCells)
        cells.resize(kMaxCells);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Up to eight cells past one record; a low nibble of 15 goes past the cell limit.
        if (i < 8 && (stretch & (1u << i)))
            cells[i] = stretched(cells[i], 8225 + (stretch & 0x0F) * 1700 + i);
    }

    // Rows of kColumns cells; each row ends with an integer and a mixed text.
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < cells.size(); i += kColumns) {
        QVariantList row;
        for (qsizetype c = i; c < std::min(cells.size(), i + kColumns); ++c)
            row << cells[c];
        row << qlonglong(i);
        row << QStringLiteral("شركت ") + cells[i].left(40) + QStringLiteral(" \U0001D54F\U0001F600 ي ك");
        rows << row;
    }

    // Expected texts by (row, column) and the shared strings in order of first use.
    std::map<std::pair<int, int>, QString> expected;
    QStringList unique;
    QHash<QString, int> seen;
    quint32 references = 0;
    bool tooLong = false;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].typeId() != QMetaType::QString)
                continue;
            // Written as the writer writes it: what hides or reorders text as a visible mark.
            const QString t = StoredText::visible(rows[r][c].toString());
            if (t.isEmpty())
                continue;
            tooLong = tooLong || t.size() > XlsWriter::kMaxTextLength;
            expected[{r, c}] = t;
            ++references;
            if (!seen.contains(t)) {
                seen.insert(t, int(unique.size()));
                unique << t;
            }
        }
    }

    // The string table alone, at an odd place in a stream.
    if (!tooLong) {
        SharedStrings sst;
        for (const auto &[at, t] : expected)
            (void)sst.add(t);
        QByteArray bytes("prefix");
        const qint64 base = 1000003;
        sst.write(bytes, base);
        XlsRead::Sst read;
        QString why;
        expect(XlsRead::readSst(bytes, 6, base, &read, &why), "shared strings unreadable", why);
        expect(read.end == bytes.size(), "bytes after EXTSST");
        expect(read.references == sst.referenceCount(), "SST reference count");
        expect(read.strings.size() == sst.uniqueCount(), "SST unique count");
        for (qsizetype i = 0; i < read.strings.size(); ++i)
            expect(sst.add(read.strings[i]) == quint32(i), "string read back at another index", read.strings[i]);
    }

    // The whole workbook.
    XlsWriter writer;
    if (size % 3 == 0)
        writer.setNumberFormats(cells[0].left(300), QStringLiteral("#,##0.00"));
    for (const QVariantList &row : std::as_const(rows))
        writer.addRow(row);
    const bool formatTooLong = writer.integerFormat().size() > XlsWriter::kMaxFormatLength;
    const QString &path = scratchFile();
    QFile::remove(path);
    const Status saved = writer.save(path);
    if (tooLong || formatTooLong) {
        expect(!saved.ok(), "text or format over the limit was written");
        expect(!QFile::exists(path), "failed save left a file");
        return 0;
    }
    expect(saved.ok(), "save failed", saved.message());

    QFile file(path);
    expect(file.open(QIODevice::ReadOnly), "saved file unreadable");
    const QByteArray container = file.readAll();
    file.close();
    QByteArray stream;
    QString why;
    expect(XlsRead::readStream(container, QStringLiteral("Workbook"), &stream, &why), "container", why);

    int bofs = 0;
    int eofs = 0;
    int labels = 0;
    bool haveSst = false;
    XlsRead::Sst read;
    qsizetype p = 0;
    while (eofs < 2) {
        expect(p + 4 <= stream.size(), "workbook stream ends before its last EOF");
        const quint16 id = XlsRead::u16(stream, p);
        const quint16 len = XlsRead::u16(stream, p + 2);
        expect(len <= XlsRead::kMaxRecordData, "record over the size limit", QString::number(id, 16));
        expect(p + 4 + len <= stream.size(), "record runs past the stream");
        if (id == XlsRead::kSst) {
            expect(!haveSst, "two SST records");
            expect(XlsRead::readSst(stream, p, 0, &read, &why), "workbook SST unreadable", why);
            haveSst = true;
            p = read.end;
            continue;
        }
        if (id == 0x0809)
            ++bofs;
        if (id == 0x000A)
            ++eofs;
        if (id == 0x00FD) {
            expect(haveSst && len == 10, "LABELSST before the SST or of odd size");
            const int row = XlsRead::u16(stream, p + 4);
            const int col = XlsRead::u16(stream, p + 6);
            const quint32 index = XlsRead::u32(stream, p + 10);
            const auto it = expected.find({row, col});
            expect(it != expected.end(), "text cell where none was written");
            expect(index < quint32(read.strings.size()), "string index out of the table");
            expect(read.strings[index] == it->second, "cell reads back another text", read.strings[index]);
            ++labels;
        }
        p += 4 + len;
    }
    expect(bofs == 2, "BOF count");
    for (; p < stream.size(); ++p)
        expect(stream[p] == 0, "stream padding is not zero");
    expect(size_t(labels) == expected.size(), "text cells lost", QString::number(labels));
    if (!expected.empty()) {
        expect(haveSst, "no SST");
        expect(read.strings == unique, "shared strings differ from the distinct cell texts");
        expect(read.references == references, "SST reference count in the workbook");
    }
    return 0;
}
