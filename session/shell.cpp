/*
 * Main-window logic held apart from widgets: static tables give the menu and toolbox, the panel
 * methods build status-bar strings from the workstation's user, clock and date, and the picture
 * browse and the password change write to the current user's user_pas row through
 * writeAccountValue(), which also updates the in-memory account values. The picture counter and a
 * cached picture folder live across calls; the counter starts at 0, so the first Next shows
 * picture 1.
 */
#include "shell.h"

#include "clock.h"
#include "messages.h"
#include "passwordhash.h"
#include "recordset.h"
#include "workstation.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace {

const QString kAccounts = QStringLiteral("user_pas");
const QString kId = QStringLiteral("ID");
const QString kPassword = QStringLiteral("password");
const QString kImage = QStringLiteral("image");

} // namespace

Shell::Shell(Workstation &workstation) : m_ws(workstation) {}

const QList<Shell::Category> &Shell::categories()
{
    // Function-local statics, built on the first call and returned by reference; an item marked
    // true is hidden, and the list order is the menu order.
    static const QList<Category> all{
        {kBasicData,
         {{kCompanies, Command::Companies},
          {kDepositTypes, Command::DepositTypes, true},
          {kRecipients, Command::Recipients, true}}},
        {kDataEntry,
         {{kDepositRegister, Command::DepositRegister},
          {kGoodsOut, Command::GoodsOut, true},
          {kDocumentApproval, Command::DocumentApproval, true}}},
        {kReports,
         {{kCompanyStatus, Command::CompanyStatus},
          {kReceiptAnnouncement, Command::ReceiptAnnouncement},
          {kContractStatus, Command::ContractStatus},
          {kRefundRequest, Command::RefundRequest},
          {kChangeHistory, Command::ChangeHistory},
          {kAgeing, Command::Ageing}}},
        {kFacilities,
         {{kOrganisationProfile, Command::OrganisationProfile},
          {kUserAdministration, Command::UserAdministration},
          {kNetworkUsers, Command::NetworkUsers},
          {kSendMessage, Command::SendMessage},
          {kStockEnd, Command::StockEnd},
          {kBackgroundPicture, Command::BackgroundPicture}}},
        {kLeave,
         {{kStandby, Command::Standby},
          {kNewUser, Command::NewUser},
          {kExit, Command::Exit},
          {kAbout, Command::About}}},
    };
    return all;
}

const QList<Shell::Item> &Shell::toolbox()
{
    static const QList<Item> all{
        {kUserAdministration, Command::UserAdministration},
        {kNetworkUsers, Command::NetworkUsers},
        {kSendMessage, Command::SendMessage},
        {kPictureTool, Command::BackgroundPicture},
        {kLeave, Command::Exit},
        {kSearch, Command::Search},
    };
    return all;
}

bool Shell::opensScreen(Command command)
{
    // Every Command has a case; the return after the switch is reached only by a value outside the
    // enumerators.
    switch (command) {
    case Command::Companies:
    case Command::DepositTypes:
    case Command::Recipients:
    case Command::DepositRegister:
    case Command::GoodsOut:
    case Command::CompanyStatus:
    case Command::ReceiptAnnouncement:
    case Command::ContractStatus:
    case Command::RefundRequest:
    case Command::OrganisationProfile:
    case Command::NetworkUsers:
    case Command::SendMessage:
    case Command::BackgroundPicture:
    case Command::About:
    case Command::Search:
    case Command::ChangeHistory:
    case Command::Ageing:
        return true;
    case Command::DocumentApproval:
    case Command::StockEnd:
    case Command::UserAdministration:
    case Command::Standby:
    case Command::NewUser:
    case Command::Exit:
    case Command::Minimise:
    case Command::NextPicture:
    case Command::PreviousPicture:
        return false;
    }
    return false;
}

QString Shell::unitPanel() const
{
    const CurrentUser &user = m_ws.user();
    // The maintenance name has no unit of its own, so it shows the central unit caption.
    return kUnitPanel + (user.isMaintenanceName() ? kCentralUnit : user.unit());
}

QString Shell::timePanel() const
{
    return kTimePanel + longTime(m_ws.clock().now().time());
}

QString Shell::datePanel() const
{
    return kDatePanel + m_ws.currentDate();
}

QString Shell::userPanel() const
{
    return kUserPanel + m_ws.user().name();
}

QString Shell::longTime(const QTime &time)
{
    // The long format may end with the time zone ("H:mm:ss (t)"); a clock
    // on the status bar shows the time only.
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(zone);
    return locale.toString(time, format.trimmed());
}

QString Shell::backgroundPicture() const
{
    const CurrentUser &user = m_ws.user();
    // The maintenance name, or any log-in with the override password, shows the fixed picture
    // whatever the account row holds.
    if (user.isMaintenanceName() || user.usedOverridePassword())
        return kMaintenancePicture;
    return user.account(kImage).toString();
}

QString Shell::resolve(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    return SiteReader(m_ws.settings(), m_ws.workingDir()).resolve(path);
}

Status Shell::pictureFolder(QString *folder)
{
    // Read once per Shell; a failed read leaves the cache empty, so the next call tries the file
    // again.
    if (!m_pictureFolder) {
        QString content;
        if (Status st = SiteReader::readWhole(m_ws.site().pictureFolderFile, kPictureFolderFile,
                                              &content);
            !st.ok())
            return st;
        m_pictureFolder = content;
    }
    *folder = *m_pictureFolder;
    return Status::success();
}

bool Shell::browse(Step step, const std::function<Status(const QString &file)> &display)
{
    // Clamped to 1..kLastPicture without wrapping: Next at 36 stays on 36, Previous at 1 stays on
    // 1.
    if (step == Step::Next)
        m_counter = qMin(m_counter + 1, kLastPicture);
    else
        m_counter = qMax(m_counter - 1, 1);

    QString folder;
    if (Status st = pictureFolder(&folder); !st.ok()) {
        m_ws.messages().error(st.message());
        return false;
    }
    // Example: counter 7 gives folder + "7.jpg"; this unresolved form, not the resolved file, is
    // what gets stored in the account row.
    const QString path = folder + QString::number(m_counter) + kPictureSuffix;
    const QString file = resolve(path);
    if (!QFileInfo(file).isFile()) {
        m_ws.messages().error(kPictureMissing.arg(file));
        return false;
    }
    // The counter has already moved, so a picture that fails to show still leaves the counter on
    // its number.
    if (Status st = display(file); !st.ok()) {
        m_ws.messages().error(st.message());
        return false;
    }
    // The maintenance account has no account row of its own.
    if (m_ws.user().accountId() < 0)
        return true;
    if (Status st = writeAccountValue(kImage, path); !st.ok()) {
        m_ws.messages().error(st.message());
        return false;
    }
    return true;
}

Status Shell::writeAccountValue(const QString &field, const QString &value)
{
    // A fresh RecordSet on each call, located by ID; only after post() succeeds is the cached
    // account value changed, so backgroundPicture() sees the new path without reading the row
    // again.
    RecordSet rows(m_ws.db(), kAccounts);
    Status st = rows.open();
    if (st.ok() && !rows.locate(kId, m_ws.user().accountId()))
        st = Status::failure(kAccountMissing.arg(m_ws.user().name()));
    if (st.ok())
        st = rows.setValue(field, value);
    if (st.ok())
        st = rows.post();
    if (!st.ok()) {
        rows.cancel();
        return st;
    }
    m_ws.user().setAccountValue(field, value);
    return Status::success();
}

std::optional<QString> Shell::storedPassword()
{
    // A negative accountId means no account row, so there is no stored password to read.
    if (m_ws.user().accountId() < 0)
        return std::nullopt;
    RecordSet rows(m_ws.db(), kAccounts);
    if (Status st = rows.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return std::nullopt;
    }
    if (!rows.locate(kId, m_ws.user().accountId()))
        return std::nullopt;
    return rows.value(kPassword).toString();
}

Shell::Admin Shell::administerUsers()
{
    const CurrentUser &user = m_ws.user();
    // Only the maintenance name together with the override password skips the password question
    // and gets the screen unfiltered.
    if (user.isMaintenanceName() && user.usedOverridePassword())
        return Admin::OpenAccountsUnfiltered;

    Messages &messages = m_ws.messages();
    // A cancelled input box answers with its empty default.
    const QString answer =
        messages.inputText(kCurrentPasswordCaption, kCurrentPasswordPrompt, true).value_or(QString());

    // The site's administration code, when set, opens the accounts screen for whoever types it; an
    // empty code is never compared, so a cancelled box's empty answer cannot pass this way.
    const QString code = m_ws.settings().value(SiteSettings::kAdministrationCode);
    if (!code.isEmpty() && PasswordHash::sameSecret(answer, code))
        return Admin::OpenAccounts;

    // No stored password (no account row, or a failed open already shown as an error) ends with
    // Nothing.
    const std::optional<QString> stored = storedPassword();
    if (!stored)
        return Admin::Nothing;
    // Databases from before hashing still hold plain passwords.
    const bool matches =
        PasswordHash::isHash(*stored) ? PasswordHash::verify(*stored, answer) : PasswordHash::sameSecret(answer, *stored);
    if (!matches)
        return Admin::Nothing;

    const QString fresh = messages.inputText(kNewPasswordCaption, kNewPasswordPrompt, true).value_or(QString());
    if (fresh.isEmpty()) {
        messages.inform(kPasswordRefused);
        return Admin::PasswordRefused;
    }
    // Only the exact setting text "minimum" picks the minimum cost; any other value, or none,
    // gives the interactive cost.
    const PasswordHash::Cost cost = m_ws.settings().value(SiteSettings::kPasswordHashCost) == kMinimumCost
        ? PasswordHash::minimum()
        : PasswordHash::interactive();
    const QString hash = PasswordHash::hash(fresh, cost);
    // An empty hash counts as a failure, so the stored password is never replaced by an empty
    // value.
    Status st = hash.isEmpty() ? Status::failure(kHashFailed)
                               : writeAccountValue(kPassword, hash);
    if (!st.ok()) {
        messages.error(st.message());
        return Admin::Nothing;
    }
    messages.inform(kPasswordChanged);
    return Admin::PasswordChanged;
}

bool Shell::confirmExit()
{
    return m_ws.messages().askYesNo(kExitQuestion);
}

bool Shell::confirmSystemClose()
{
    return m_ws.messages().askYesNo(kCloseQuestion);
}
