/*
 * Runs embedded Python scripts through an interpreter that can import xlrd and returns what they
 * print as JSON objects, so tests can check .xls files with a reader independent of the code that
 * wrote them. python() looks for that interpreter once and caches the answer. run() starts it with
 * -c, the script text and the script's own arguments. It turns a failed start, a timeout, a
 * non-zero exit or output that is not a JSON object into nullopt, with a message in *why.
 * workbook() and stream() only pick the script and its arguments, while wideAmountRows() just
 * fills a QtTest data table.
 */
#include "xlsreadback.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <tuple>

namespace {

// Reads sheet 0 through xlrd with formatting info, then walks the raw Workbook stream record by
// record, each with a 4-byte little-endian id and size header. It walks from offset 0 to the
// globals' end record, and from the offset stored in a globals record to the sheet's end record.
// It cross-checks INDEX, DBCELL, ROW, cell and EXTSST offsets against where records really start,
// adding a line to problems for each mismatch instead of failing. Integral numbers print as int
// strings so every digit survives, e.g. 3000000.0 gives "3000000".
const char *const kWorkbookScript = R"PY(
import io, json, struct, sys
import xlrd
from xlrd import compdoc

path = sys.argv[1]
log = io.StringIO()
book = xlrd.open_workbook(path, formatting_info=True, logfile=log, on_demand=True)
problems = []
out = {'sheets': book.sheet_names(), 'problems': problems}
sh = book.sheet_by_index(0)
out['nrows'], out['ncols'] = sh.nrows, sh.ncols

def number_format(xf):
    return book.format_map[book.xf_list[xf].format_key].format_str

ALIGNMENTS = {1: 'left', 2: 'centre', 3: 'right', 4: 'fill', 5: 'justify', 6: 'centre across', 7: 'distributed'}

def described(entry, xf):
    # The horizontal alignment only when it is not the general one.
    align = book.xf_list[xf].alignment.hor_align
    if align:
        entry['a'] = ALIGNMENTS.get(align, str(align))
    return entry

rows = []
for r in range(sh.nrows):
    row = []
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        if cell.ctype == xlrd.XL_CELL_EMPTY:
            row.append(None)
        elif cell.ctype == xlrd.XL_CELL_NUMBER:
            v = cell.value
            row.append(described({'t': 'n', 'v': str(int(v)) if v.is_integer() else repr(v),
                                  'f': number_format(cell.xf_index)}, cell.xf_index))
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            row.append(described({'t': 's', 'v': cell.value, 'f': number_format(cell.xf_index)}, cell.xf_index))
        else:
            row.append({'t': 'type %d' % cell.ctype})
    rows.append(row)
out['rows'] = rows

mem = compdoc.CompDoc(open(path, 'rb').read(), logfile=log).get_named_stream('Workbook')

def walk(start):
    pos = start
    found = []
    while pos + 4 <= len(mem):
        rid, size = struct.unpack_from('<HH', mem, pos)
        found.append((pos, rid, mem[pos + 4:pos + 4 + size]))
        pos += 4 + size
        if rid == 0x000A:
            return found
    problems.append('substream at %d has no EOF' % start)
    return found

glob = walk(0)
sheet = walk(struct.unpack_from('<I', [d for p, rid, d in glob if rid == 0x0085][0])[0])
at = {p: (rid, d) for p, rid, d in glob + sheet}
for p, rid, d in glob + sheet:
    if len(d) > 8224:
        problems.append('record %04x at %d holds %d bytes' % (rid, p, len(d)))
out['continues'] = sum(1 for p, rid, d in glob if rid == 0x003C)

def unicode_string(d):
    n, flags = struct.unpack_from('<HB', d)
    wide = flags & 1
    return d[3:3 + n * (2 if wide else 1)].decode('utf-16-le' if wide else 'latin-1')

footers = [unicode_string(d) if d else '' for p, rid, d in sheet if rid == 0x0015]
out['footer'] = footers[0] if footers else None
dims = [list(struct.unpack_from('<IIHH', d)) for p, rid, d in sheet if rid == 0x0200]
out['dimensions'] = dims[0] if dims else None

def kind(p):
    return at[p][0] if p in at else None

CELLS = (0x0203, 0x027E, 0x00FD, 0x0201, 0x0204, 0x00BD, 0x0205, 0x0006)
index = [d for p, rid, d in sheet if rid == 0x020B]
if len(index) != 1:
    problems.append('%d INDEX records' % len(index))
else:
    d = index[0]
    _, rw_mic, rw_mac, ib_xf = struct.unpack_from('<IIII', d)
    if kind(ib_xf) != 0x0055:
        problems.append('INDEX does not point at DEFCOLWIDTH')
    seen = 0
    for i in range((len(d) - 16) // 4):
        b = struct.unpack_from('<I', d, 16 + 4 * i)[0]
        if kind(b) != 0x00D7:
            problems.append('INDEX entry %d (%d) is not a DBCELL' % (i, b))
            continue
        db = at[b][1]
        first_row = b - struct.unpack_from('<I', db)[0]
        offsets = [struct.unpack_from('<H', db, 4 + 2 * k)[0] for k in range((len(db) - 4) // 2)]
        row_records = []
        p = first_row
        while kind(p) == 0x0208:
            row_records.append(struct.unpack_from('<HHH', at[p][1]))
            p += 4 + len(at[p][1])
        if not row_records or len(row_records) != len(offsets):
            problems.append('DBCELL at %d: %d ROW records, %d offsets' % (b, len(row_records), len(offsets)))
            continue
        if len({rw // 32 for rw, _, _ in row_records}) != 1:
            problems.append('DBCELL at %d: rows of several blocks' % b)
        cell = first_row + 20
        for k, (rw, col_first, col_end) in enumerate(row_records):
            cell += offsets[k]
            q, cols = cell, []
            while kind(q) in CELLS and struct.unpack_from('<H', at[q][1])[0] == rw:
                cols.append(struct.unpack_from('<H', at[q][1], 2)[0])
                q += 4 + len(at[q][1])
            if not cols or cols[0] != col_first or cols[-1] + 1 != col_end:
                problems.append('row %d: ROW gives columns %d..%d, cells found %s' % (rw, col_first, col_end, cols[:3]))
            seen += len(cols)
        if kind(q) != 0x00D7 or q != b:
            problems.append('DBCELL at %d does not follow its last cell' % b)
    cells = sum(1 for p, rid, d in sheet if rid in CELLS)
    if seen != cells:
        problems.append('DBCELL records reach %d of %d cells' % (seen, cells))

sst = book._sharedstrings
out['unique'] = len(sst)
ext = [d for p, rid, d in glob if rid == 0x00FF]
if len(ext) != 1:
    problems.append('%d EXTSST records' % len(ext))
else:
    d = ext[0]
    per = struct.unpack_from('<H', d)[0]
    buckets = [struct.unpack_from('<IH', d, 2 + 8 * k) for k in range((len(d) - 2) // 8)]
    if per < 8 or len(buckets) != (len(sst) + per - 1) // per:
        problems.append('EXTSST: %d buckets of %d for %d strings' % (len(buckets), per, len(sst)))
    starts = sorted(p for p, rid, d in glob if rid in (0x00FC, 0x003C))
    for k, (ib, cb) in enumerate(buckets):
        record = max([s for s in starts if s <= ib] or [-1])
        if record < 0 or record + cb != ib:
            problems.append('EXTSST bucket %d: offset %d is not inside its record' % (k, cb))
        elif k * per < len(sst) and struct.unpack_from('<H', mem, ib)[0] != len(sst[k * per]):
            problems.append('EXTSST bucket %d does not point at string %d' % (k, k * per))

out['log'] = log.getvalue()
print(json.dumps(out))
)PY";

// Prints one named stream's byte length, SHA-256 hex digest and xlrd's log, so tests can compare
// streams byte for byte without parsing them.
const char *const kStreamScript = R"PY(
import hashlib, io, json, sys
from xlrd import compdoc
log = io.StringIO()
mem = compdoc.CompDoc(open(sys.argv[1], 'rb').read(), logfile=log).get_named_stream(sys.argv[2])
print(json.dumps({'size': len(mem), 'sha256': hashlib.sha256(mem).hexdigest(), 'log': log.getvalue()}))
)PY";

// True only for a non-empty path to an executable file that runs "import xlrd" and exits 0 within
// 60 seconds. The executability check skips starting a process for a missing candidate, such as
// the empty string findExecutable returns when nothing is on PATH.
bool hasXlrd(const QString &python)
{
    if (python.isEmpty() || !QFileInfo(python).isExecutable())
        return false;
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    // waitForFinished is false on timeout and on a failed start, so an interpreter that cannot
    // start also yields false.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

QString XlsReadBack::python()
{
    // Debian's interpreter first: another python3 earlier on PATH may lack Debian's modules.
    static const QString found = [] {
        for (const QString &candidate :
             {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
            if (hasXlrd(candidate))
                return candidate;
        }
        // Empty means no usable interpreter; REQUIRE_XLRD skips on it, and run() with it would
        // only report a failed start through *why.
        return QString();
    }();
    return found;
}

std::optional<QJsonObject> XlsReadBack::run(const QString &script, const QStringList &arguments, QString *why)
{
    QProcess p;
    // Arguments after the -c script become sys.argv[1] onward inside Python, which is where both
    // scripts read the path and stream name.
    p.start(python(), QStringList{QStringLiteral("-c"), script} + arguments);
    // Allows 240 seconds for large workbooks; on any failure the Python traceback from stderr goes
    // into *why, so why must point at a QString.
    if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    // Valid JSON that is not an object also fails here, because callers index the result by key.
    if (!doc.isObject()) {
        *why = QStringLiteral("xlrd output is not JSON: ") + error.errorString();
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QJsonObject> XlsReadBack::workbook(const QString &path, QString *why)
{
    // The path becomes sys.argv[1] for the workbook script.
    return run(QString::fromUtf8(kWorkbookScript), {path}, why);
}

std::optional<QJsonObject> XlsReadBack::stream(const QString &path, const QString &name, QString *why)
{
    // The path and stream name become sys.argv[1] and sys.argv[2].
    return run(QString::fromUtf8(kStreamScript), {path, name}, why);
}

// Must be called from a _data() function, since it adds the columns before adding rows; gives five
// rows per engine, named like "<engine>: 2^53".
void XlsReadBack::wideAmountRows(const QStringList &engines)
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<qlonglong>("amount");
    QTest::addColumn<bool>("asText");
    // asText is true exactly where a double would lose digits: 2^53 + 1 = 9007199254740993 rounds
    // to 9007199254740992 as a double, and 18 nines are also above 2^53, while 2^53 itself and
    // 3000000 are exact.
    const QList<std::tuple<const char *, qlonglong, bool>> amounts = {
        {"18 nines", 999999999999999999, true},
        {"minus 18 nines", -999999999999999999, true},
        {"2^53 + 1", 9007199254740993, true},
        {"2^53", 9007199254740992, false},
        {"ordinary amount", 3000000, false},
    };
    for (const QString &engine : engines) {
        for (const auto &[name, amount, asText] : amounts)
            QTest::newRow(QByteArray(engine.toUtf8() + ": " + name).constData()) << engine << amount << asText;
    }
}
