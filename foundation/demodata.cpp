/*
 * Fills an empty database with a fixed sample office. It writes one masolin row of office
 * particulars, the kUsers accounts with their right columns, the companies and the deposit kinds.
 * It also writes kContracts contracts, whose deposit and refund lines are planned from a
 * splitmix64 sequence that always starts at kSeed. load hashes the passwords before opening one
 * Transaction, checks every demo table is empty and then writes the tables in a fixed order. The
 * first failing Status returns early, before commit. Only the dates, taken from the Clock, and the
 * password hashes vary between runs.
 */
#include "demodata.h"

#include "amount.h"
#include "clock.h"
#include "database.h"
#include "persiancalendar.h"
#include "recordset.h"

#include <QCalendar>
#include <QSqlQuery>

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace DemoData {

namespace {

// Budget kinds of a contract, exactly as stored (Arabic yeh in the middle of
// the second, Persian yeh at its end).
constexpr char16_t kCapital[] = u"\u062A\u0645\u0644\u06A9";
constexpr char16_t kExpense[] = u"\u0647\u0632\u064A\u0646\u0647 \u0627\u06CC";

// Line::kind indexes this list and kKindPercent alike, so the two must stay in the same order; the
// code stored in noe_seporde is the index plus one.
constexpr const char16_t *kDepositKinds[] = {
    u"سپرده تعهدات", u"سپرده وجه الضمان", u"سپرده بيمه",
    u"سپرده ماليات", u"سپرده خالص",       u"سپرده مجدد",
};
// Share of a contract's value held by each deposit kind, in percent.
constexpr int kKindPercent[] = {5, 10, 5, 3, 2, 5};
constexpr int kKindCount = int(std::size(kDepositKinds));

// A demo account: allRights grants every column in kRights, otherwise only kReadRight is granted.
struct User
{
    const char16_t *name;
    const char16_t *title;
    bool allRights;
};
// The first entry is the all-rights user; userNames returns this order, and every contract head
// records kUsers[0] as user_sabt.
constexpr User kUsers[] = {
    {u"مدير", u"مدير امور مالي", true},
    {u"کاربر", u"كارشناس سپرده ها", false},
};
// Column names in user_pas, one per right; writeUsers stores each as the text "True" or "False".
constexpr const char *kRights[] = {
    "delet", "insert", "read", "all", "a_shomaresh_ajnas", "a_list_kalaha",
    "a_list_girandgan", "v_anbar", "v_havale", "v_taid_sanad",
};
constexpr char kReadRight[] = "read";
constexpr char16_t kCity[] = u"بيرجند";

// U+200C (zero-width non-joiner) separates the parts of compound words.
constexpr const char16_t *kCompanies[] = {
    u"شركت عمران سازان كوير",
    u"شركت راه\u200Cسازي جاده\u200Cگستر شرق",
    u"مهندسين مشاور طرح و انديشه",
    u"شركت تاسيساتي نيرو گستر",
    u"علي رضايي",
    u"تعاوني عمراني كارآفرينان خاوران",
    u"شركت برق آوران جنوب",
    u"محمد حسيني",
    u"شركت ره پويان توس",
    u"شركت آب و خاك پايدار",
    u"شركت فني مهندسي سپهر انديش",
    u"زهرا احمدي",
    u"شركت پيمانكاري سازه نوين",
    u"شركت ابنيه فني ميعاد",
    u"شركت خدماتي پاكان شهر",
};
constexpr int kCompanyCount = int(std::size(kCompanies));

// Read through pick() with a 0 to 99 draw taken modulo the list length, so the subject and remark
// lists may have any size.
constexpr const char16_t *kCapitalSubjects[] = {
    u"احداث ساختمان اداري فرمانداري سربيشه",
    u"آسفالت راه روستايي دستگرد - حسين آباد",
    u"بازسازي و مقاوم سازي ساختمان شماره 2 استانداري",
    u"احداث سالن اجتماعات بخشداري درح",
    u"لوله كشي شبكه آب آشاميدني روستاي خونيك",
    u"ساخت پل ورودي شهر نهبندان",
    u"مرمت بناي تاريخي عمارت اكبريه",
    u"برق رساني به مجتمع خدمات رفاهي بين راهي",
    u"خريد و نصب آسانسور ساختمان مركزي",
    u"ديواركشي و محوطه سازي انبار مركزي",
};
constexpr const char16_t *kExpenseSubjects[] = {
    u"خدمات نظافت ساختمان هاي ستادي",
    u"نگهداري فضاي سبز محوطه استانداري",
    u"تعمير و نگهداري تاسيسات گرمايشي و سرمايشي",
    u"اياب و ذهاب كاركنان",
    u"پشتيباني شبكه و تجهيزات رايانه اي",
    u"خدمات آشپزخانه و پذيرايي",
    u"تعمير خودروهاي اداري",
    u"چاپ و تكثير اوراق و نشريات",
};
constexpr const char16_t *kCapitalRemarks[] = {
    u"از محل اعتبارات تملك دارايي هاي سرمايه اي استاني",
    u"از محل اعتبارات تملك دارايي هاي سرمايه اي ملي - استاني شده",
    u"طرح عمراني مصوب شوراي برنامه ريزي و توسعه استان",
};
constexpr const char16_t *kExpenseRemarks[] = {
    u"از محل اعتبارات هزينه اي دستگاه",
    u"قرارداد يك ساله؛ قابل تمديد با موافقت طرفين",
    u"پرداخت بر اساس صورت وضعيت ماهانه",
};

// The office's deposit accounts at each bank: one for capital contracts,
// one for expense contracts. The first bank is the office's own.
struct Bank
{
    const char16_t *name;
    const char *capitalAccount;
    const char *expenseAccount;
};
// kBanks[0] goes into masolin; each line draws any bank index and takes the capital or expense
// account according to its contract's budget kind.
constexpr Bank kBanks[] = {
    {u"ملي", "0105963214008", "0105963214001"},
    {u"ملت", "4411235896", "4411235897"},
    {u"سپه", "1203004567801", "1203004567802"},
    {u"تجارت", "5502147893", "5502147894"},
};
constexpr int kBankCount = int(std::size(kBanks));

// Also the number of equal slices the days so far of the year are cut into, one slice per
// contract, so contract dates rise with the contract index.
constexpr int kContracts = 30;
constexpr quint64 kSeed = 0x5E90DE;

template <size_t N>
QString pick(const char16_t *const (&list)[N], int index)
{
    // index must not be negative; for example subject 57 on the ten capital subjects gives entry
    // 7.
    return QString::fromUtf16(list[index % int(N)]);
}

// splitmix64: a small generator that gives the same numbers everywhere.
class Sequence
{
public:
    explicit Sequence(quint64 seed) : m_state(seed) {}

    // Each call advances the state by a fixed step and mixes it, so the n-th number depends only
    // on the seed and n.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in [lo, hi]; lo when hi < lo.
    qint64 between(qint64 lo, qint64 hi) { return hi <= lo ? lo : lo + qint64(next() % quint64(hi - lo + 1)); }

private:
    quint64 m_state;
};

// One riz_seporde row. kind indexes kDepositKinds and bank indexes kBanks; a refund copies the
// kind, amount and bank of the deposit it returns.
struct Line
{
    QDate date;
    int kind = 0;
    bool refund = false;
    qint64 amount = 0;
    int bank = 0;
    int voucher = 0;
    int voucherRow = 0;
    int document = 0;
};

// A seporde head with its lines; company, subject and remark stay raw draws until writeContracts
// turns them into text.
struct Contract
{
    bool capital = true;
    QString number;
    QDate date;
    int company = 0;
    int subject = 0;
    int remark = 0;
    QList<Line> lines;
};

// Contracts spread over the days from `firstDay` to `today`, each line on or
// after its contract's date and never after today.
QList<Contract> planContracts(int jalaliYear, QDate firstDay, QDate today)
{
    // A fresh sequence per call, so the same firstDay and today always give the same plan.
    Sequence seq(kSeed);
    // Inclusive count: firstDay equal to today gives one day.
    const qint64 days = firstDay.daysTo(today) + 1;
    int serial = 0;
    QList<Contract> out;
    for (int i = 0; i < kContracts; ++i) {
        Contract c;
        // Contract 0 is always capital and contract 1 always expense, so both budget kinds appear.
        // Short-circuiting skips the draw for these two, so it never shifts their numbers. Later
        // contracts are capital when the draw is 0 to 2 out of 0 to 4, three times in five.
        c.capital = i == 0 || (i != 1 && seq.between(0, 4) < 3);
        // Slice i covers days i*days/30 to (i+1)*days/30 - 1; with days = 200, contract 3 falls on
        // day 20 to 25. When days < 30 a slice can be empty, and between() then returns its start.
        const qint64 from = i * days / kContracts;
        c.date = firstDay.addDays(seq.between(from, (i + 1) * days / kContracts - 1));
        // The suffix lies in 101+7i to 107+7i, ranges that never overlap, so contract numbers are
        // distinct within the year; e.g. contract 2 gets 115 to 121.
        c.number = QStringLiteral("%1/%2").arg(jalaliYear).arg(101 + 7 * i + seq.between(0, 6));
        c.company = int(seq.between(0, kCompanyCount - 1));
        c.subject = int(seq.between(0, 99));
        c.remark = int(seq.between(0, 99));

        // Contract value in whole millions, 300 to 40000 of them.
        const qint64 value = seq.between(300, 40000) * 1000000;
        const qint64 daysLeft = c.date.daysTo(today);
        // The identity array with the swap below forms a partial Fisher-Yates shuffle, so the one
        // to four lines of a contract all have different kinds.
        int kinds[kKindCount];
        for (int k = 0; k < kKindCount; ++k)
            kinds[k] = k;
        const int lineCount = int(seq.between(1, 4));
        for (int j = 0; j < lineCount; ++j) {
            std::swap(kinds[j], kinds[seq.between(j, kKindCount - 1)]);
            Line line;
            line.kind = kinds[j];
            // A line falls 0 to 90 days after its contract but never past today; daysLeft is never
            // negative, because the latest slice day is days - 1, which is today.
            line.date = c.date.addDays(seq.between(0, std::min<qint64>(90, daysLeft)));
            // Percent of the value in whole thousands; e.g. a 300,000,000 contract gives
            // 15,000,000 for a 5% kind and 9,000,000 for the 3% kind.
            line.amount = value * kKindPercent[line.kind] / 100 / 1000 * 1000;
            line.bank = int(seq.between(0, kBankCount - 1));
            c.lines << line;
        }
        // The stable sort keeps draw order among same-day lines and makes first() the earliest
        // deposit and last() the latest.
        std::stable_sort(c.lines.begin(), c.lines.end(),
                         [](const Line &a, const Line &b) { return a.date < b.date; });
        // Contracts 2, 5, 8 and so on get a refund dated up to 60 days after their last line,
        // still never after today, so it sorts last.
        if (i % 3 == 2) {
            // The first deposit is handed back once its purpose is served.
            Line refund = c.lines.first();
            refund.refund = true;
            const QDate last = c.lines.last().date;
            refund.date = last.addDays(seq.between(0, std::min<qint64>(60, last.daysTo(today))));
            c.lines << refund;
        }
        // serial runs across all contracts, refunds included. Documents therefore number 401, 402
        // and so on, and each voucher lies in its own band 2000+3s to 2002+3s.
        for (Line &line : c.lines) {
            ++serial;
            line.voucher = 2000 + 3 * serial + int(seq.between(0, 2));
            line.voucherRow = int(seq.between(1, 12));
            line.document = 400 + serial;
        }
        out << c;
    }
    return out;
}

// A column name as a Latin-1 literal with the value to store.
struct Field
{
    const char *name;
    QVariant value;
};

// Sets the fields in list order and stops at the first failure, leaving later fields unset.
Status setFields(RecordSet &rs, std::initializer_list<Field> fields)
{
    for (const Field &f : fields) {
        if (Status st = rs.setValue(QString::fromLatin1(f.name), f.value); !st.ok())
            return st;
    }
    return Status::success();
}

// The row is posted only after append and every setValue succeeded.
Status insertRow(RecordSet &rs, std::initializer_list<Field> fields)
{
    if (Status st = rs.append(); !st.ok())
        return st;
    if (Status st = setFields(rs, fields); !st.ok())
        return st;
    return rs.post();
}

// Every table the writers fill, checked by ensureEmpty before any write.
const QStringList &demoTables()
{
    static const QStringList tables = {
        QStringLiteral("masolin"), QStringLiteral("user_pas"), QStringLiteral("sherkat"),
        QStringLiteral("noe_seporde"), QStringLiteral("seporde"), QStringLiteral("riz_seporde"),
    };
    return tables;
}

// Counts rows with the dialect's quoting of each name; a failed count stops at once, otherwise all
// non-empty tables are named together in one failure.
Status ensureEmpty(Database &db)
{
    QStringList filled;
    for (const QString &table : demoTables()) {
        qint64 rows = 0;
        const Status st = db.exec(QStringLiteral("SELECT COUNT(*) FROM ") + db.dialect().quote(table), {},
                                  [&](const QSqlQuery &q) { rows = q.value(0).toLongLong(); });
        if (!st.ok())
            return Status::failure(QStringLiteral("خواندن جدول «%1»: %2").arg(table, st.message()));
        if (rows > 0)
            filled << table;
    }
    if (!filled.isEmpty())
        return Status::failure(QStringLiteral("داده هاي نمونه فقط در پايگاه داده خالي بار مي شود؛ "
                                              "اين جدول ها داده دارند: %1")
                                   .arg(filled.join(QStringLiteral("، "))));
    return Status::success();
}

Status writeOffice(Database &db, QDate today, int jalaliYear)
{
    RecordSet rs(db, QStringLiteral("masolin"));
    if (Status st = rs.open(); !st.ok())
        return st;
    // The Jalali year's last two digits, zero-padded: 1403 gives "03".
    const QString sal = QString::number(jalaliYear % 100).rightJustified(2, u'0');
    const Bank &bank = kBanks[0];
    return insertRow(rs, {
        {"nam_dasgah1", QStringLiteral("استانداري خراسان جنوبي")},
        {"nam_dasgah2", QStringLiteral("اداره كل امور اداري و مالي")},
        {"modirkol1", QStringLiteral("حسن عليزاده")},
        {"modirkol2", QStringLiteral("مديركل امور اداري و مالي")},
        {"masol1", QStringLiteral("مهدي كريمي")},
        {"masol2", QStringLiteral("رئيس اداره حسابداري")},
        {"zihsab1", QStringLiteral("محمود صادقي")},
        {"zihsab2", QStringLiteral("ذيحساب استانداري")},
        {"sal", sal},
        {"date", PersianCalendar::dateStamp(sal, today)},
        {"shahrstan", QString::fromUtf16(kCity)},
        {"cod_dastagh", QStringLiteral("113420")},
        {"bank", QString::fromUtf16(bank.name)},
        {"shobe", QStringLiteral("شعبه مركزي بيرجند - كد 3005")},
        {"sh_hesab_tamalok", QString::fromLatin1(bank.capitalAccount)},
        {"sh_hesab_hazinei", QString::fromLatin1(bank.expenseAccount)},
        {"system", QStringLiteral("")},
    });
}

// hashes holds one entry per kUsers entry in the same order, as load builds it; hashes[u] pairs
// with kUsers[u].
Status writeUsers(Database &db, const QStringList &hashes)
{
    RecordSet rs(db, QStringLiteral("user_pas"));
    if (Status st = rs.open(); !st.ok())
        return st;
    for (int u = 0; u < int(std::size(kUsers)); ++u) {
        const User &user = kUsers[u];
        if (Status st = rs.append(); !st.ok())
            return st;
        if (Status st = setFields(rs, {
                {"user name", QString::fromUtf16(user.name)},
                {"password", hashes[u]},
                {"Semat", QString::fromUtf16(user.title)},
                {"shahrstan", QString::fromUtf16(kCity)},
            });
            !st.ok())
            return st;
        // Every right column is set explicitly: "True" for an all-rights user, and for others only
        // on the column qstrcmp finds equal to kReadRight.
        for (const char *right : kRights) {
            const bool granted = user.allRights || qstrcmp(right, kReadRight) == 0;
            if (Status st = rs.setValue(QString::fromLatin1(right),
                                        granted ? QStringLiteral("True") : QStringLiteral("False"));
                !st.ok())
                return st;
        }
        if (Status st = rs.post(); !st.ok())
            return st;
    }
    return Status::success();
}

Status writeCompanies(Database &db)
{
    RecordSet rs(db, QStringLiteral("sherkat"));
    if (Status st = rs.open(); !st.ok())
        return st;
    for (int i = 0; i < kCompanyCount; ++i) {
        if (Status st = insertRow(rs, {{"cod_sherkat", i + 1}, {"onvan_sherkat", QString::fromUtf16(kCompanies[i])}});
            !st.ok())
            return st;
    }
    return Status::success();
}

Status writeDepositKinds(Database &db)
{
    RecordSet rs(db, QStringLiteral("noe_seporde"));
    if (Status st = rs.open(); !st.ok())
        return st;
    for (int i = 0; i < kKindCount; ++i) {
        if (Status st = insertRow(rs, {{"cod", i + 1}, {"onvan", QString::fromUtf16(kDepositKinds[i])}}); !st.ok())
            return st;
    }
    return Status::success();
}

// Each contract's lines are written before its head, because the head's mablagh_seporde and
// mablagh_esterdad are the totals summed while the lines go in.
Status writeContracts(Database &db, const QList<Contract> &contracts)
{
    RecordSet heads(db, QStringLiteral("seporde"));
    RecordSet lines(db, QStringLiteral("riz_seporde"));
    if (Status st = heads.open(); !st.ok())
        return st;
    if (Status st = lines.open(); !st.ok())
        return st;
    const QString tick = QStringLiteral("no");
    for (const Contract &c : contracts) {
        const QString budget = QString::fromUtf16(c.capital ? kCapital : kExpense);
        const QString company = QString::fromUtf16(kCompanies[c.company]);
        const QString contractDate = PersianCalendar::entryDate(c.date);
        qint64 deposits = 0;
        qint64 refunds = 0;
        for (const Line &line : c.lines) {
            // total refers to refunds or deposits by line type. A failed Amount::add ends the load
            // with a message naming the contract.
            qint64 &total = line.refund ? refunds : deposits;
            if (!Amount::add(total, line.amount, &total))
                return Status::failure(QStringLiteral("جمع مبالغ قرارداد %1 از حد مجاز بزرگتر است").arg(c.number));
            const Bank &bank = kBanks[line.bank];
            // sep_est is 1 for a deposit and 2 for a refund; the amount goes to mablagh_sep or
            // mablagh_est and the other gets 0. sal_bestankari is the Jalali year of the line's
            // own date.
            if (Status st = insertRow(lines, {
                    {"gharardad", c.number},
                    {"onvan_sherkat", company},
                    {"noe_seporde", budget},
                    {"t_gharardad", contractDate},
                    {"tarikh", PersianCalendar::entryDate(line.date)},
                    {"tozihat", QString::fromUtf16(kDepositKinds[line.kind])},
                    {"sep_est", line.refund ? 2 : 1},
                    {"mablagh_sep", qlonglong(line.refund ? 0 : line.amount)},
                    {"mablagh_est", qlonglong(line.refund ? line.amount : 0)},
                    {"bank", QString::fromUtf16(bank.name)},
                    {"shoamre_hesab", QString::fromLatin1(c.capital ? bank.capitalAccount : bank.expenseAccount)},
                    {"sh_bestankari", qlonglong(line.voucher)},
                    {"radif_bestankari", qlonglong(line.voucherRow)},
                    {"sal_bestankari", qlonglong(PersianCalendar::fromGregorian(line.date).year)},
                    {"sanad", QString::number(line.document)},
                    {"tik", tick},
                });
                !st.ok())
                return st;
        }
        // The head shares budget, number, date and company text with its lines; cod_sherkat is the
        // company index plus one, as writeCompanies numbered them.
        if (Status st = insertRow(heads, {
                {"noe_seporde", budget},
                {"gharardad", c.number},
                {"t_gharardad", contractDate},
                {"cod_sherkat", c.company + 1},
                {"onvan_sherkat", company},
                {"mozo_gharardad", c.capital ? pick(kCapitalSubjects, c.subject) : pick(kExpenseSubjects, c.subject)},
                {"mablagh_seporde", qlonglong(deposits)},
                {"mablagh_esterdad", qlonglong(refunds)},
                {"tozihat", c.capital ? pick(kCapitalRemarks, c.remark) : pick(kExpenseRemarks, c.remark)},
                {"user_sabt", QString::fromUtf16(kUsers[0].name)},
                {"date_sabt", contractDate},
            });
            !st.ok())
            return st;
    }
    return Status::success();
}

} // namespace

// In kUsers order, so the all-rights user comes first.
QStringList userNames()
{
    QStringList names;
    for (const User &user : kUsers)
        names << QString::fromUtf16(user.name);
    return names;
}

Status load(Database &db, const Clock &clock, const Options &options)
{
    // Checked before the slow hashing and before any database work.
    if (options.userPassword.isEmpty())
        return Status::failure(QStringLiteral("براي كاربران نمونه رمز عبور لازم است"));
    const QDate today = clock.today();
    const PersianCalendar::Date now = PersianCalendar::fromGregorian(today);
    // A zero year marks a date fromGregorian could not convert; firstDay could not be built from
    // it.
    if (now.year == 0)
        return Status::failure(QStringLiteral("تاريخ امروز معتبر نيست"));
    // Day 1 of month 1 of the current Jalali year, as a QDate, so planContracts can count days
    // from it to today.
    const QDate firstDay = QCalendar(QCalendar::System::Jalali).dateFromParts(now.year, 1, 1);

    // Hashing is slow on purpose; do it before the transaction starts.
    QStringList hashes;
    // hash is called once per user rather than computing one value and reusing it; an empty result
    // is treated as failure.
    for (int u = 0; u < int(std::size(kUsers)); ++u) {
        const QString hash = PasswordHash::hash(options.userPassword, options.cost);
        if (hash.isEmpty())
            return Status::failure(QStringLiteral("رمز عبور كاربران نمونه درهم سازي نشد"));
        hashes << hash;
    }

    // Every write below runs in tx; any early return skips commit.
    Transaction tx(db);
    if (!tx.started().ok())
        return tx.started();
    // Emptiness is checked after the transaction starts and before the first write.
    if (Status st = ensureEmpty(db); !st.ok())
        return st;
    if (Status st = writeOffice(db, today, now.year); !st.ok())
        return st;
    if (Status st = writeUsers(db, hashes); !st.ok())
        return st;
    if (Status st = writeCompanies(db); !st.ok())
        return st;
    if (Status st = writeDepositKinds(db); !st.ok())
        return st;
    // The plan uses the Jalali year for contract numbers and spans firstDay to today.
    if (Status st = writeContracts(db, planContracts(now.year, firstDay, today)); !st.ok())
        return st;
    return tx.commit();
}

} // namespace DemoData
