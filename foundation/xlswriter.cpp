#include "xlswriter.h"

#include "numberformat.h"
#include "storedtext.h"

#include "biffbuffer.h"
#include "compoundfile.h"

#include <QDir>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <optional>

namespace {

// Record ids.
enum : quint16 {
    kBof = 0x0809, kEof = 0x000A, kInterfaceHdr = 0x00E1, kMms = 0x00C1, kInterfaceEnd = 0x00E2,
    kWriteAccess = 0x005C, kCodePage = 0x0042, kDsf = 0x0161, kRrTabId = 0x013D, kWinProtect = 0x0019,
    kProtect = 0x0012, kPassword = 0x0013, kProt4Rev = 0x01AF, kProt4RevPass = 0x01BC, kWindow1 = 0x003D,
    kBackup = 0x0040, kHideObj = 0x008D, kDate1904 = 0x0022, kCalcPrecision = 0x000E, kRefreshAll = 0x01B7,
    kBookBool = 0x00DA, kFont = 0x0031, kFormat = 0x041E, kXf = 0x00E0, kStyle = 0x0293, kUsesElfs = 0x0160,
    kBoundSheet = 0x0085, kCountry = 0x008C,
    kIndex = 0x020B, kCalcMode = 0x000D, kCalcCount = 0x000C, kRefMode = 0x000F, kIteration = 0x0011,
    kDelta = 0x0010, kSaveRecalc = 0x005F, kPrintHeaders = 0x002A, kPrintGridlines = 0x002B,
    kGridSet = 0x0082, kGuts = 0x0080, kDefaultRowHeightRecord = 0x0225, kWsBool = 0x0081, kHeader = 0x0014,
    kFooter = 0x0015, kHCenter = 0x0083, kVCenter = 0x0084, kSetup = 0x00A1, kDefColWidth = 0x0055,
    kDimensions = 0x0200, kWindow2 = 0x023E,
    kRow = 0x0208, kDbCell = 0x00D7, kNumber = 0x0203, kRk = 0x027E, kLabelSst = 0x00FD,
};

constexpr quint16 kUtf16CodePage = 1200;
constexpr int kRowsPerBlock = 32;
constexpr qsizetype kRowRecordSize = 4 + 16;
constexpr quint16 kRowHeight = 255;               // twips

// Cell formats (XF): 0..14 the built-in style formats, 15 the default cell
// format, then one cell format for each of the two number formats, and one
// for integers held as text: the integer format, aligned right as numbers are.
constexpr int kStyleXfCount = 15;
constexpr quint16 kTextXf = 15;
constexpr quint16 kIntegerXf = 16;
constexpr quint16 kRealXf = 17;
constexpr quint16 kIntegerTextXf = 18;
constexpr quint16 kIntegerFormatId = 164;         // custom number formats start here
constexpr quint16 kRealFormatId = 165;
constexpr int kFontCount = 4;                     // font index 4 is never used in this format

// An RK value when `value` fits one exactly: a 30-bit integer, or a double
// whose lowest 34 bits are zero.
std::optional<quint32> rkValue(double value)
{
    constexpr double kLimit = double(1 << 29);
    if (value >= -kLimit && value < kLimit && value == std::trunc(value))
        return (quint32(qint32(value)) << 2) | 0x2;
    const quint64 bits = std::bit_cast<quint64>(value);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

void put16(char *p, quint16 v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
}

void put32(char *p, quint32 v)
{
    put16(p, quint16(v));
    put16(p + 2, quint16(v >> 16));
}

void cellHeader(char *p, quint16 id, quint16 length, quint16 row, quint16 column, quint16 xf)
{
    put16(p, id);
    put16(p + 2, length);
    put16(p + 4, row);
    put16(p + 6, column);
    put16(p + 8, xf);
}

void smallRecord(BiffBuffer &b, quint16 id, quint16 value)
{
    b.header(id, 2);
    b.u16(value);
}

void bof(BiffBuffer &b, quint16 substream)
{
    b.header(kBof, 16);
    b.u16(0x0600);          // BIFF8
    b.u16(substream);       // 0x0005 workbook globals, 0x0010 worksheet
    b.u16(0x0DBB);          // build
    b.u16(0x07CC);          // year
    b.u32(0x00000009);      // written on Windows, for Windows
    b.u32(0x00000006);      // lowest version that can read it: BIFF8
}

constexpr quint8 kGeneralAlignment = 0x20;        // general, bottom
constexpr quint8 kRightAlignment = 0x23;          // right, bottom

void xf(BiffBuffer &b, quint16 format, bool style, quint8 usedAttributes, quint8 alignment = kGeneralAlignment)
{
    b.header(kXf, 20);
    b.u16(0);                                   // font 0
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);             // locked; a style has no parent, a cell has style 0
    b.u8(alignment);
    b.u8(0);                                    // no rotation
    b.u8(0);                                    // no indent, context reading order
    b.u8(usedAttributes);
    b.u32(0);                                   // no borders
    b.u32(0);                                   // no fill
    b.u16(0x20C0);                              // automatic pattern colours
}

} // namespace

XlsWriter::XlsWriter() : m_integerFormat(QStringLiteral("0")), m_realFormat(QStringLiteral("General")) {}

void XlsWriter::setNumberFormats(const QString &integer, const QString &real)
{
    m_integerFormat = integer;
    m_realFormat = real;
}

void XlsWriter::addText(quint16 row, quint16 column, quint16 xf, const QString &text)
{
    char record[14];
    cellHeader(record, kLabelSst, 10, row, column, xf);
    put32(record + 10, m_strings.add(text));
    m_blockCells.append(record, 14);
}

void XlsWriter::addInteger(quint16 row, quint16 column, bool negative, quint64 magnitude)
{
    // The nearest double to the largest magnitudes is 2^64, which no quint64 holds.
    const double d = double(magnitude);
    if (d < 0x1p64 && quint64(d) == magnitude) {
        addNumber(row, column, kIntegerXf, negative ? -d : d);
        return;
    }
    const QString digits = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude);
    addText(row, column, kIntegerTextXf, NumberFormat::shownInteger(m_integerFormat, negative, magnitude).value_or(digits));
}

void XlsWriter::addNumber(quint16 row, quint16 column, quint16 xf, double value)
{
    char record[18];
    if (const std::optional<quint32> rk = rkValue(value)) {
        cellHeader(record, kRk, 10, row, column, xf);
        put32(record + 10, *rk);
        m_blockCells.append(record, 14);
    } else {
        cellHeader(record, kNumber, 14, row, column, xf);
        const quint64 bits = std::bit_cast<quint64>(value);
        put32(record + 10, quint32(bits));
        put32(record + 14, quint32(bits >> 32));
        m_blockCells.append(record, 18);
    }
}

void XlsWriter::addRow(const QVariantList &cells)
{
    if (!m_error.isEmpty())
        return;
    if (m_rowCount >= kMaxRows) {
        m_error = QStringLiteral("فايل Excel بيش از %1 رديف نمي‌پذيرد").arg(kMaxRows);
        return;
    }
    const quint16 row = quint16(m_rowCount++);
    if (!m_pending.isEmpty() && m_pending.last().row / kRowsPerBlock != row / kRowsPerBlock)
        flushBlock();

    const qsizetype before = m_blockCells.size();
    int first = -1;
    int last = -1;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const QVariant &v = cells[c];
        if (v.isNull())
            continue;
        enum class Kind { Integer, Unsigned, Real, Text } kind = Kind::Text;
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Long: case QMetaType::Short:
        case QMetaType::SChar: case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar:
            kind = Kind::Integer;
            break;
        case QMetaType::ULongLong: case QMetaType::ULong:
            kind = Kind::Unsigned;
            break;
        case QMetaType::Double: case QMetaType::Float:
            kind = Kind::Real;
            break;
        default:
            break;
        }
        // Nothing hidden in a text cell reorders what the sheet shows.
        const QString text = kind == Kind::Text ? StoredText::visible(v.toString()) : QString();
        if (kind == Kind::Text && text.isEmpty())
            continue;
        if (c >= kMaxColumns) {
            m_error = QStringLiteral("فايل Excel بيش از %1 ستون نمي‌پذيرد").arg(kMaxColumns);
            return;
        }
        const quint16 column = quint16(c);
        switch (kind) {
        case Kind::Text: {
            if (text.size() > kMaxTextLength) {
                m_error = QStringLiteral("متن خانه رديف %1 ستون %2 بيش از %3 حرف است")
                              .arg(row + 1).arg(c + 1).arg(kMaxTextLength);
                return;
            }
            addText(row, column, kTextXf, text);
            break;
        }
        case Kind::Real: {
            const double d = v.toDouble();
            if (!std::isfinite(d)) {
                m_error = QStringLiteral("مقدار عددي رديف %1 ستون %2 در فايل Excel نوشتني نيست").arg(row + 1).arg(c + 1);
                return;
            }
            addNumber(row, column, kRealXf, d);
            break;
        }
        case Kind::Unsigned:
            addInteger(row, column, false, v.toULongLong());
            break;
        case Kind::Integer: {
            const qint64 n = v.toLongLong();
            addInteger(row, column, n < 0, n < 0 ? 0 - quint64(n) : quint64(n));
            break;
        }
        }
        if (first < 0)
            first = int(c);
        last = int(c);
    }
    if (first < 0)
        return;
    m_pending << PendingRow{row, quint16(first), quint16(last + 1), m_blockCells.size() - before};
    if (m_firstRow < 0)
        m_firstRow = row;
    m_lastRow = row;
    m_firstColumn = std::min(m_firstColumn, first);
    m_endColumn = std::max(m_endColumn, last + 1);
}

qsizetype XlsWriter::encodeBlock(const QList<PendingRow> &rows, const QByteArray &cells, QByteArray &out)
{
    BiffBuffer b(out);
    for (const PendingRow &r : rows) {
        b.header(kRow, 16);
        b.u16(r.row);
        b.u16(r.firstColumn);
        b.u16(r.endColumn);
        b.u16(kRowHeight);
        b.u16(0);               // reserved
        b.u16(0);               // unused
        b.u8(0);                // no outline level, not collapsed or hidden, default height
        b.u8(1);                // reserved, always 1
        b.u16(kTextXf);         // row format (not applied: no flag set)
    }
    out.append(cells);
    const qsizetype dbcell = out.size();
    b.header(kDbCell, quint16(4 + 2 * rows.size()));
    b.u32(quint32(rows.size() * kRowRecordSize + cells.size()));   // back to the first ROW record
    // The first row's cells counted from the second ROW record, then each row's from the one before.
    b.u16(quint16((rows.size() - 1) * kRowRecordSize));
    for (qsizetype i = 1; i < rows.size(); ++i)
        b.u16(quint16(rows[i - 1].cellBytes));
    return dbcell;
}

void XlsWriter::flushBlock()
{
    if (m_pending.isEmpty())
        return;
    m_dbcells << encodeBlock(m_pending, m_blockCells, m_body);
    m_pending.clear();
    m_blockCells.resize(0);     // keeps its capacity for the next block
}

QByteArray XlsWriter::workbookGlobals(qint64 *sheetOffsetAt) const
{
    QByteArray out;
    BiffBuffer b(out);
    bof(b, 0x0005);
    smallRecord(b, kInterfaceHdr, kUtf16CodePage);
    smallRecord(b, kMms, 0);
    b.header(kInterfaceEnd, 0);

    const QString user = QStringLiteral("Deposit");
    b.header(kWriteAccess, 112);
    const qsizetype userStart = b.size();
    b.unicodeString(user);
    out.append(112 - (b.size() - userStart), ' ');     // padded with spaces

    smallRecord(b, kCodePage, kUtf16CodePage);
    smallRecord(b, kDsf, 0);
    smallRecord(b, kRrTabId, 1);
    smallRecord(b, kWinProtect, 0);
    smallRecord(b, kProtect, 0);
    smallRecord(b, kPassword, 0);
    smallRecord(b, kProt4Rev, 0);
    smallRecord(b, kProt4RevPass, 0);

    b.header(kWindow1, 18);
    b.u16(0);               // position
    b.u16(0);
    b.u16(14940);           // size, in 1/20 point
    b.u16(9150);
    b.u16(0x0038);          // scroll bars and sheet tabs shown
    b.u16(0);               // selected sheet
    b.u16(0);               // first tab shown
    b.u16(1);               // sheets selected
    b.u16(600);             // tab bar width, per mille

    smallRecord(b, kBackup, 0);
    smallRecord(b, kHideObj, 0);
    smallRecord(b, kDate1904, 0);
    smallRecord(b, kCalcPrecision, 1);
    smallRecord(b, kRefreshAll, 0);
    smallRecord(b, kBookBool, 0);

    const QString fontName = QStringLiteral("Arial");
    for (int i = 0; i < kFontCount; ++i) {
        b.header(kFont, quint16(14 + BiffBuffer::unicodeStringSize(fontName, true)));
        b.u16(200);         // 10 points, in twips
        b.u16(0);           // not italic, struck out, outlined or shadowed
        b.u16(0x7FFF);      // automatic colour
        b.u16(400);         // normal weight
        b.u16(0);           // no super- or subscript
        b.u8(0);            // not underlined
        b.u8(0);            // family not known
        b.u8(0);            // character set
        b.u8(0);
        b.unicodeString(fontName, true);
    }
    for (const auto &[id, code] : {std::pair{kIntegerFormatId, &m_integerFormat}, std::pair{kRealFormatId, &m_realFormat}}) {
        b.header(kFormat, quint16(2 + BiffBuffer::unicodeStringSize(*code)));
        b.u16(id);
        b.unicodeString(*code);
    }
    xf(b, 0, true, 0x00);                           // the Normal style
    for (int i = 1; i < kStyleXfCount; ++i)
        xf(b, 0, true, 0xF4);
    xf(b, 0, false, 0x00);                          // default cell format (text)
    xf(b, kIntegerFormatId, false, 0x04);           // own number format
    xf(b, kRealFormatId, false, 0x04);
    xf(b, kIntegerFormatId, false, 0x14, kRightAlignment);     // own number format and alignment

    b.header(kStyle, 4);
    b.u16(0x8000);          // built-in style of XF 0
    b.u8(0);                // Normal
    b.u8(0xFF);             // no outline level

    smallRecord(b, kUsesElfs, 0);

    const QString name = sheetName();
    b.header(kBoundSheet, quint16(6 + BiffBuffer::unicodeStringSize(name, true)));
    *sheetOffsetAt = b.size();
    b.u32(0);               // position of the sheet's BOF, filled in by save()
    b.u8(0);                // visible
    b.u8(0);                // worksheet
    b.unicodeString(name, true);

    b.header(kCountry, 4);
    b.u16(98);              // Iran
    b.u16(98);

    m_strings.write(out, 0);        // the globals start the stream
    b.header(kEof, 0);
    return out;
}

QByteArray XlsWriter::sheetHead(qint64 sheetStart, const QList<qsizetype> &dbcells) const
{
    QByteArray out;
    BiffBuffer b(out);
    bof(b, 0x0010);

    const bool empty = m_firstRow < 0;
    b.header(kIndex, quint16(16 + 4 * dbcells.size()));
    b.u32(0);
    b.u32(empty ? 0 : quint32(m_firstRow));
    b.u32(empty ? 0 : quint32(m_lastRow + 1));
    const qsizetype defColWidthAt = b.size();
    b.u32(0);                                   // DEFCOLWIDTH position, below
    const qsizetype blocksAt = b.size();
    b.zeros(4 * dbcells.size());                    // DBCELL positions, filled in by save()

    smallRecord(b, kCalcMode, 1);               // automatic
    smallRecord(b, kCalcCount, 100);
    smallRecord(b, kRefMode, 1);                // A1 references
    smallRecord(b, kIteration, 0);
    b.header(kDelta, 8);
    b.f64(0.001);
    smallRecord(b, kSaveRecalc, 1);
    smallRecord(b, kPrintHeaders, 0);
    smallRecord(b, kPrintGridlines, 0);
    smallRecord(b, kGridSet, 1);
    b.header(kGuts, 8);
    b.zeros(8);
    b.header(kDefaultRowHeightRecord, 4);
    b.u16(0);
    b.u16(kRowHeight);
    smallRecord(b, kWsBool, 0x04C1);

    b.header(kHeader, 0);                       // no header
    const QString footerText = footer();
    b.header(kFooter, quint16(BiffBuffer::unicodeStringSize(footerText)));
    b.unicodeString(footerText);
    smallRecord(b, kHCenter, 0);
    smallRecord(b, kVCenter, 0);
    b.header(kSetup, 34);
    b.u16(9);               // A4
    b.u16(100);             // scale, per cent
    b.u16(1);               // first page number
    b.u16(1);               // fit to one page wide
    b.u16(1);               // and one page tall (not used: fit to page is off)
    b.u16(0x0002);          // portrait, pages down then across
    b.u16(600);             // resolution
    b.u16(600);
    b.f64(0.5);             // header margin, inches
    b.f64(0.5);             // footer margin
    b.u16(1);               // copies

    qToLittleEndian(quint32(sheetStart + b.size()), out.data() + defColWidthAt);
    smallRecord(b, kDefColWidth, 8);

    b.header(kDimensions, 14);
    b.u32(empty ? 0 : quint32(m_firstRow));
    b.u32(empty ? 0 : quint32(m_lastRow + 1));
    b.u16(empty ? 0 : quint16(m_firstColumn));
    b.u16(empty ? 0 : quint16(m_endColumn));
    b.u16(0);

    // Row blocks follow the head directly.
    const qint64 bodyStart = sheetStart + out.size();
    for (qsizetype i = 0; i < dbcells.size(); ++i)
        qToLittleEndian(quint32(bodyStart + dbcells[i]), out.data() + blocksAt + 4 * i);
    return out;
}

QByteArray XlsWriter::sheetTail()
{
    QByteArray out;
    BiffBuffer b(out);
    b.header(kWindow2, 18);
    // Grid, headings, zeros, automatic grid colour, outline symbols, selected, shown; left to right.
    b.u16(0x06B6);
    b.u16(0);               // top row
    b.u16(0);               // left column
    b.u16(0x40);            // grid colour
    b.u16(0);
    b.u16(0);               // zoom in page break preview: default
    b.u16(0);               // zoom in normal view: default
    b.u16(0);
    b.u16(0);
    b.header(kEof, 0);
    return out;
}

Status XlsWriter::save(const QString &path) const
{
    SafeFile file(path);
    if (Status st = file.open(); !st.ok())
        return st;
    if (Status st = save(file); !st.ok())
        return st;
    return file.commit();
}

Status XlsWriter::save(SafeFile &file) const
{
    const QString shown = QDir::toNativeSeparators(file.path());
    if (!m_error.isEmpty())
        return Status::failure(QStringLiteral("فايل «%1» نوشته نشد: %2").arg(shown, m_error));
    for (const QString *code : {&m_integerFormat, &m_realFormat}) {
        if (code->size() > kMaxFormatLength)
            return Status::failure(QStringLiteral("قالب عدد «%1» بيش از %2 حرف است").arg(*code).arg(kMaxFormatLength));
    }

    // The last block is encoded on its own, so that the writer itself is left as it was.
    QByteArray lastBlock;
    QList<qsizetype> dbcells = m_dbcells;
    if (!m_pending.isEmpty())
        dbcells << m_body.size() + encodeBlock(m_pending, m_blockCells, lastBlock);

    qint64 sheetOffsetAt = 0;
    QByteArray globals = workbookGlobals(&sheetOffsetAt);
    const qint64 sheetStart = globals.size();
    qToLittleEndian(quint32(sheetStart), globals.data() + sheetOffsetAt);

    const QByteArray head = sheetHead(sheetStart, dbcells);

    CompoundFile container(QStringLiteral("Workbook"));
    container.append(globals);
    container.append(head);
    container.append(m_body);
    container.append(lastBlock);
    container.append(sheetTail());

    QString error;
    if (!container.write(file.device(), &error)) {
        file.discard();
        return Status::failure(SafeFile::failedText(file.path(), error));
    }
    return file.finish();
}
