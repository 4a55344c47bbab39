#include "refundrequest.h"

#include "amount.h"
#include "contracttotals.h"
#include "database.h"
#include "dialect.h"
#include "fileopener.h"
#include "filterbuilder.h"
#include "messages.h"
#include "persiantext.h"
#include "refundtexts.h"
#include "workstation.h"

#include <QFile>
#include <QSet>

namespace {
const QString kTable = QStringLiteral("riz_seporde");
const QString kTik = QStringLiteral("tik");
const QString kAmount = QStringLiteral("mablagh_sep");
const QString kDepositLines = QStringLiteral("sep_est = 1");
// What the grid and its filter boxes use of a deposit line: a decade of
// lines is read without the rest.
const QStringList kGridColumns = {QStringLiteral("onvan_sherkat"), QStringLiteral("mablagh_sep"),
                                  QStringLiteral("sh_bestankari"), QStringLiteral("sep_est"), QStringLiteral("tik")};

// A number typed into a filter box, as plain ASCII digits; nullopt when it is not one.
std::optional<QString> numberText(const QString &typed)
{
    const std::optional<qint64> value = Amount::parse(typed);
    if (!value)
        return std::nullopt;
    return QString::number(*value);
}
} // namespace

const QStringList &RefundRequest::exportFields()
{
    static const QStringList fields = {
        QStringLiteral("sh_name"), QStringLiteral("a"), QStringLiteral("t_name"), QStringLiteral("b"),
        QStringLiteral("sh_bestankari"), QStringLiteral("c"), QStringLiteral("sal_bestankari"), QStringLiteral("d"),
        QStringLiteral("radif_bestankari"), QStringLiteral("e"), QStringLiteral("mablagh_sep"), QStringLiteral("f"),
        QStringLiteral("mablagh_sep_kol")};
    return fields;
}

RefundRequest::RefundRequest(Workstation &ws, FileOpener &opener)
    : m_ws(ws), m_opener(opener), m_lock(ws.db()), m_rows(ws.db(), kTable), m_ticked(ws.db(), kTable), m_refunds(ws.db(), kTable),
      m_export(ws.db(), ws.clock(), opener)
{
    // Only deposit lines are ever listed or ticked.
    (void)m_rows.setColumns(kGridColumns);
    (void)m_rows.setReadCondition(kDepositLines);
    // The ticked lines, whole: few, found through the mark. What the
    // request writes into them is named as the screen names its boxes.
    (void)m_ticked.setReadCondition(kTickedFilter);
    m_ticked.setCaptions({{QStringLiteral("sh_name"), RefundTexts::kLetterNumber.section(u':', 0, 0).trimmed()},
                          {QStringLiteral("t_name"), RefundTexts::kLetterDate.section(u':', 0, 0).trimmed()}});
    // Whatever these write into lines keeps the contracts' totals.
    for (RecordSet *lines : {&m_rows, &m_ticked, &m_refunds})
        ContractTotals::follow(*lines, ws.db());
}

Status RefundRequest::openTicked()
{
    m_ticked.close();
    if (Status st = m_ticked.open(); !st.ok())
        return st;
    return m_ticked.setFilter(kTickedFilter);
}

Status RefundRequest::clearTicks()
{
    // One statement over the whole table; the mark is not part of the change history.
    const Dialect &d = m_ws.db().dialect();
    // "> ''" holds for every mark but NULL and empty, and can use the index on the mark.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %2 > ''")
                            .arg(d.quote(kTable), d.quote(kTik));
    return m_ws.db().exec(sql);
}

Status RefundRequest::open()
{
    m_rows.close();
    Status st;
    {
        // Opening drops every earlier selection, in the whole table: only
        // once the request is this workstation's.
        Transaction tx(m_ws.db());
        st = tx.started();
        if (st.ok())
            st = m_lock.take(m_ws.changedBy(), m_ws.computerName());
        if (st.ok())
            st = clearTicks();
        if (st.ok())
            st = tx.commit();
    }
    // A database an earlier version made, not yet brought up to date.
    if (!st.ok() && !m_ws.db().inTransaction() && m_ws.db().missingTables().contains(QStringLiteral("refund_lock")))
        st = Status::failure(RefundTexts::kNoLockTable);
    if (!st.ok())
        return st;
    if (st = m_rows.open(); !st.ok())
        return st;
    m_chosen.clear();
    m_filters = {};
    return restoreGrid();
}

void RefundRequest::close()
{
    m_rows.close();
    m_refunds.close();
    m_ticked.close();
    m_showingLetter = false;
    m_lock.release();
}

Status RefundRequest::keepHeld()
{
    return m_lock.isHeld() ? m_lock.keep() : Status::success();
}

Status RefundRequest::gridFilter(const Filters &filters, QString *out)
{
    QStringList pieces;
    if (!filters.creditNumber.isEmpty()) {
        const std::optional<QString> number = numberText(filters.creditNumber);
        if (!number)
            return Status::failure(RefundTexts::kCreditNumberNotNumber);
        pieces << QStringLiteral("sh_bestankari = ") + *number;
    }
    if (!filters.depositor.isEmpty())
        pieces << QStringLiteral("onvan_sherkat  like ") + FilterBuilder::quote(QStringLiteral("*") + filters.depositor + QStringLiteral("*"));
    if (!filters.amount.isEmpty()) {
        const std::optional<QString> number = numberText(filters.amount);
        if (!number)
            return Status::failure(RefundTexts::kAmountNotNumber);
        pieces << QStringLiteral("mablagh_sep = ") + *number;
    }
    pieces << kDepositLines;
    *out = FilterBuilder::join(pieces);
    return Status::success();
}

Status RefundRequest::setFilters(const Filters &filters)
{
    QString text;
    if (Status st = gridFilter(filters, &text); !st.ok())
        return st;
    if (Status st = m_rows.setFilter(text); !st.ok())
        return st;
    m_filters = filters;
    m_gridFilter = text;
    m_rows.first();
    return Status::success();
}

Status RefundRequest::restoreGrid()
{
    m_rows.clearFilter();
    if (Status st = m_rows.setFilter(m_gridFilter); !st.ok())
        return st;
    m_rows.first();
    return Status::success();
}

Status RefundRequest::setTicked(int visibleRow, bool ticked)
{
    if (!m_rows.setPosition(visibleRow))
        return Status::failure(QStringLiteral("رديفي انتخاب نشده است"));
    Transaction tx(m_ws.db());
    Status st = tx.started();
    if (st.ok())
        st = m_lock.keep();
    if (st.ok())
        st = m_rows.edit();
    if (st.ok())
        st = m_rows.setValue(kTik, ticked ? kTicked : kUnticked);
    if (st.ok())
        st = m_rows.post();
    if (st.ok())
        st = tx.commit();
    if (!st.ok())
        m_rows.cancel();
    return st;
}

Status RefundRequest::findRefunds(const QString &contract, const QString &company, qint64 amount)
{
    const QString refundFilter = QStringLiteral("gharardad = ") + FilterBuilder::quote(contract)
        + QStringLiteral(" and onvan_sherkat = ") + FilterBuilder::quote(company)
        + QStringLiteral(" and sep_est = 2 and mablagh_est = ") + QString::number(amount);
    // The contract's own lines only: the read condition goes to the database.
    m_refunds.close();
    Status st = m_refunds.setReadCondition(refundFilter);
    if (st.ok())
        st = m_refunds.open();
    if (st.ok())
        st = m_refunds.setFilter(refundFilter);
    return st;
}

Status RefundRequest::refundsBeyondDeposits(QString *said)
{
    said->clear();
    using Key = std::pair<QString, QString>;
    QHash<Key, ContractTotals::Balance> balances;
    QSet<std::pair<Key, qint64>> recorded;
    QStringList beyond;
    for (int r = 0; r < m_ticked.count(); ++r) {
        m_ticked.setPosition(r);
        const Key key{m_ticked.value(QStringLiteral("gharardad")).toString(),
                      m_ticked.value(QStringLiteral("onvan_sherkat")).toString()};
        const qint64 amount = Amount::fromVariant(m_ticked.value(kAmount)).value_or(0);
        // A deposit whose refund line is there already, or is recorded by
        // an earlier ticked line of this press, gets none.
        if (recorded.contains({key, amount}))
            continue;
        if (Status st = findRefunds(key.first, key.second, amount); !st.ok())
            return st;
        if (m_refunds.count() > 0)
            continue;
        recorded.insert({key, amount});
        auto balance = balances.find(key);
        if (balance == balances.end()) {
            ContractTotals::Balance read;
            if (Status st = ContractTotals::readBalance(m_ws.db(), key.first, key.second, &read); !st.ok())
                return st;
            balance = balances.insert(key, read);
        }
        const QString kind = m_ticked.value(QStringLiteral("tozihat")).toString();
        const qint64 left = balance->remaining(kind);
        if (amount > 0 && amount > left) {
            QStringList parts{key.first, key.second};
            if (!kind.isEmpty())
                parts << kind;
            beyond << RefundTexts::kBeyondLine.arg(parts.join(RefundTexts::kPartsJoint), Amount::format(amount),
                                                  left == 0 ? QStringLiteral("0") : Amount::format(left));
        }
        // What this press records counts for the next deposits of the contract.
        balance->addRefund(amount);
    }
    m_refunds.close();
    if (!beyond.isEmpty())
        *said = RefundTexts::kBeyondDeposit.arg(beyond.join(u'\n'));
    return Status::success();
}

Status RefundRequest::addChosen(QStringList *chosen, bool pastDepositConfirmed)
{
    m_chosen.clear();
    m_refunds.close();
    if (Status st = openTicked(); !st.ok())
        return st;

    // Asked before anything is written, so that no transaction waits on the user.
    QString beyond;
    if (Status st = refundsBeyondDeposits(&beyond); !st.ok()) {
        m_ticked.close();
        return st;
    }
    if (!beyond.isEmpty() && pastDepositConfirmed) {
        m_ws.messages().inform(beyond);
    } else if (!beyond.isEmpty() && !m_ws.messages().askYesNo(beyond + u'\n' + RefundTexts::kRecordBeyond)) {
        m_ticked.close();
        return Status::cancelled();
    }

    QStringList names;
    Status result;
    {
        Transaction tx(m_ws.db());
        result = tx.started();
        if (result.ok())
            result = m_lock.keep();
        for (int r = 0; result.ok() && r < m_ticked.count(); ++r) {
            m_ticked.setPosition(r);
            const QString contract = m_ticked.value(QStringLiteral("gharardad")).toString();
            const QString company = m_ticked.value(QStringLiteral("onvan_sherkat")).toString();
            const qint64 amount = Amount::fromVariant(m_ticked.value(kAmount)).value_or(0);
            names << company;
            result = findRefunds(contract, company, amount);
            if (!result.ok() || m_refunds.count() > 0)
                continue;
            result = m_refunds.append();
            const QList<std::pair<QString, QVariant>> values = {
                {QStringLiteral("gharardad"), m_ticked.value(QStringLiteral("gharardad"))},
                {QStringLiteral("t_gharardad"), m_ticked.value(QStringLiteral("t_gharardad"))},
                {QStringLiteral("onvan_sherkat"), m_ticked.value(QStringLiteral("onvan_sherkat"))},
                {QStringLiteral("noe_seporde"), m_ticked.value(QStringLiteral("noe_seporde"))},
                {QStringLiteral("sep_est"), 2},
                {QStringLiteral("mablagh_est"), amount},
            };
            for (const auto &[field, value] : values) {
                if (result.ok())
                    result = m_refunds.setValue(field, value);
            }
            // The post stores the contract's refunded total as well (ContractTotals::follow).
            if (result.ok())
                result = m_refunds.post();
            else
                m_refunds.cancel();
        }
        if (result.ok())
            result = tx.commit();
    }
    m_refunds.close();
    m_ticked.close();
    if (!result.ok())
        return result;
    m_chosen = names;
    if (chosen)
        *chosen = names;
    // The new lines are refund lines, which the grid never lists.
    return Status::success();
}

QStringList RefundRequest::otherBudgetKinds(const QString &budgetKind)
{
    QStringList out;
    const QString wanted = budgetKind.trimmed();
    for (int r = 0; r < m_ticked.count(); ++r) {
        const QString kind = m_ticked.valueAt(r, m_ticked.fieldIndex(QStringLiteral("noe_seporde"))).toString().trimmed();
        if (PersianText::equal(kind, wanted))
            continue;
        auto text = [&](const char *field) { return m_ticked.valueAt(r, m_ticked.fieldIndex(QLatin1String(field))); };
        const QString amount = Amount::format(Amount::fromVariant(text("mablagh_sep")).value_or(0));
        QStringList parts{text("gharardad").toString(), text("onvan_sherkat").toString()};
        if (!amount.isEmpty())
            parts << amount;
        out << RefundTexts::kOtherBudgetKindLine.arg(parts.join(RefundTexts::kPartsJoint),
                                                     kind.isEmpty() ? RefundTexts::kNoBudgetKind : kind);
    }
    return out;
}

RefundRequest::Outcome RefundRequest::fail(const Status &why)
{
    m_ws.messages().error(why.message());
    return Outcome::Failed;
}

void RefundRequest::fillPlaceholders(const QString &budgetKind)
{
    if (budgetKind == RefundTexts::kCapital)
        m_account = Placeholder::organisationField(QStringLiteral("sh_hesab_tamalok"));
    else if (budgetKind == RefundTexts::kCurrent)
        m_account = Placeholder::organisationField(QStringLiteral("sh_hesab_hazinei"));
    m_placeholders = {
        {kKindPlaceholder, Placeholder::literal(QStringLiteral("( ") + budgetKind + QStringLiteral(" )"))},
        {kTotalPlaceholder, Placeholder::literal(Amount::format(m_total))},
        {kProvincePlaceholder, Placeholder::literal(m_ws.settings().value(SiteSettings::kProvinceName))},
    };
    // Another kind leaves the account as the previous accept set it.
    if (m_account)
        m_placeholders.insert(kAccountPlaceholder, *m_account);
}

Status RefundRequest::writeLetterNumber(const Request &request)
{
    for (int r = 0; r < m_ticked.count(); ++r) {
        m_ticked.setPosition(r);
        Status st = m_ticked.edit();
        if (st.ok())
            st = m_ticked.setValue(QStringLiteral("sh_name"), request.letterNumber);
        if (st.ok())
            st = m_ticked.setValue(QStringLiteral("t_name"), request.letterDate);
        if (st.ok())
            st = m_ticked.post();
        if (!st.ok()) {
            m_ticked.cancel();
            return st;
        }
    }
    return Status::success();
}

RefundRequest::Outcome RefundRequest::accept(const Request &request)
{
    if (!request.letterDate.isEmpty() && request.letterDate.size() != 10)
        m_ws.messages().inform(RefundTexts::kBadLetterDate);
    if (request.budgetKind.isEmpty()) {
        m_ws.messages().inform(RefundTexts::kIncomplete);
        return Outcome::Incomplete;
    }
    const bool spreadsheet = request.kind == Kind::Spreadsheet;
    if (spreadsheet && !SpreadsheetExport::hasPath(request.path)) {
        m_ws.messages().inform(SpreadsheetExport::noPathMessage());
        return Outcome::Failed;
    }
    if (Status st = openTicked(); !st.ok())
        return fail(st);
    qint64 total = 0;
    if (Status st = m_ticked.sum(kAmount, &total); !st.ok()) {
        m_ticked.close();
        return fail(st);
    }
    m_total = total;
    const QStringList otherKinds = otherBudgetKinds(request.budgetKind);

    // The letter number and date, and the export's own values, are stored together or not at all.
    QString madeFile;
    Status result;
    {
        Transaction tx(m_ws.db());
        result = tx.started();
        if (result.ok())
            result = m_lock.keep();
        if (result.ok())
            result = writeLetterNumber(request);
        if (result.ok() && spreadsheet) {
            SpreadsheetExport::Request out;
            out.fields = exportFields();
            out.filter = kTickedFilter;
            out.path = request.path;
            out.integerFormat = kIntegerFormat;
            out.realFormat = kRealFormat;
            out.copyAmountToTotal = true;
            // The file is opened only once the letter's transaction is stored.
            out.openFile = false;
            result = m_export.run(out);
            if (result.ok())
                madeFile = m_export.writtenFile();
        }
        if (result.ok())
            result = tx.commit();
        // Nothing stored: the earlier file of that name (or none) is back.
        // Inside a caller's own transaction the caller settles after its commit.
        if (!result.ok() || !m_ws.db().inTransaction())
            m_export.settle(result.ok());
    }
    if (!result.ok()) {
        m_ticked.close();
        return fail(result);
    }
    // Made: lines of another budget kind are in it, and the user reads which.
    if (!otherKinds.isEmpty())
        m_ws.messages().inform(RefundTexts::kOtherBudgetKind.arg(request.budgetKind, otherKinds.join(u'\n')));
    if (!madeFile.isEmpty())
        m_opener.open(madeFile);
    fillPlaceholders(request.budgetKind);
    if (!spreadsheet) {
        // The letter shows the lines just stored with their new number and
        // date, as this request read and wrote them: read again by their
        // mark, they could be another workstation's that took the request
        // over meanwhile.
        m_ticked.first();
        m_showingLetter = true;
        return Outcome::ShowLetter;
    }
    m_ticked.close();
    return Outcome::Exported;
}

void RefundRequest::finishLetter()
{
    m_showingLetter = false;
    m_ticked.close();
}
