#pragma once

#include "status.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QTime;
class Workstation;

// What the main window decides, apart from the widgets: its commands and
// their order, the status-bar texts, the background picture, the picture
// browse, user administration and the exit questions.
class Shell
{
public:
    // Every command of the main window.
    enum class Command {
        Companies,           // companies list
        DepositTypes,        // deposit types list (hidden)
        Recipients,          // companies list (hidden)
        DepositRegister,
        GoodsOut,            // deposit-type pick dialog (hidden)
        DocumentApproval,    // does nothing (hidden)
        CompanyStatus,
        ReceiptAnnouncement,
        ContractStatus,
        RefundRequest,
        OrganisationProfile,
        UserAdministration,  // handled here: administerUsers()
        NetworkUsers,
        SendMessage,
        StockEnd,            // does nothing
        BackgroundPicture,
        Standby,             // handled by the window
        NewUser,             // handled by the window
        Exit,                // handled by the window: confirmExit()
        About,
        Search,              // deposit search
        Minimise,            // handled by the window
        NextPicture,         // handled here: browse()
        PreviousPicture,     // handled here: browse()
        ChangeHistory,       // change history of the office's data
        Ageing,              // deposits held, by age
    };

    struct Item
    {
        QString caption;
        Command command;
        bool hidden = false;
    };
    struct Category
    {
        QString caption;
        QList<Item> items;
    };

    enum class Step { Next, Previous };

    // What user administration ended with.
    enum class Admin {
        OpenAccountsUnfiltered, // open the user accounts screen with its filter cleared
        OpenAccounts,           // open the user accounts screen as it is
        PasswordChanged,
        PasswordRefused,
        Nothing,
    };

    // Texts of the main window.
    static inline const QString kTitle = QStringLiteral("سیستم مکانیزه سپرده");
    static inline const QString kToolbox = QStringLiteral("جعبه ابزار");
    static inline const QString kHelpPanel = QStringLiteral("F1  : راهنما");
    static inline const QString kUnitPanel = QStringLiteral(" واحد : ");
    static inline const QString kCentralUnit = QStringLiteral("واحد مركزي");
    static inline const QString kTimePanel = QStringLiteral(" ساعت :  ");
    static inline const QString kDatePanel = QStringLiteral(" تاريخ :  ");
    static inline const QString kUserPanel = QStringLiteral(" نام کاربر :  ");
    static inline const QString kMaintenancePicture = QStringLiteral("data\\Image\\1.jpg");
    static inline const QString kCurrentPasswordCaption = QStringLiteral("رمز فعلي را وارد كنيد");
    static inline const QString kCurrentPasswordPrompt = QStringLiteral(": رمز عبور");
    static inline const QString kNewPasswordCaption = QStringLiteral("رمز جديد را وارد كنيد");
    static inline const QString kNewPasswordPrompt = QStringLiteral(": رمز عبور جديد");
    static inline const QString kPasswordChanged = QStringLiteral("تغيير رمز عبور با موفقيت انجام شد");
    static inline const QString kPasswordRefused = QStringLiteral("رمز مورد قبول نيست");
    static inline const QString kExitQuestion = QStringLiteral("آبا مايل به خروج از برنامه هستيد ؟");
    static inline const QString kCloseQuestion = QStringLiteral("آيا ميخواهيد بصورت کامل از برنامه خارج شويد ؟");

    // Failures of this window.
    static inline const QString kPictureFolderFile = QStringLiteral("فايل مسير تصاوير");
    static inline const QString kPictureMissing = QStringLiteral("فايل تصوير «%1» پيدا نشد");
    static inline const QString kPictureUnreadable = QStringLiteral("تصوير «%1» خوانده نمي شود");
    static inline const QString kLogoUnreadable = QStringLiteral("تصوير آرم در جدول masolin خوانده نمي شود");
    static inline const QString kAccountMissing = QStringLiteral("رکورد كاربر «%1» در جدول user_pas پيدا نشد");
    static inline const QString kHashFailed = QStringLiteral("رمز عبور جديد رمزنگاري نشد");

    // Categories of the menu, and the commands' captions.
    static inline const QString kBasicData = QStringLiteral("اطلاعات اوليه");
    static inline const QString kDataEntry = QStringLiteral("ورود اطلاعات");
    static inline const QString kReports = QStringLiteral("گزارشات");
    static inline const QString kFacilities = QStringLiteral("تسهيلات");
    static inline const QString kLeave = QStringLiteral("خروج از برنامه");
    static inline const QString kCompanies = QStringLiteral("شرکت / شخص");
    static inline const QString kDepositTypes = QStringLiteral("نوع سپرده ها");
    static inline const QString kRecipients = QStringLiteral("ليست گيرندگان");
    static inline const QString kDepositRegister = QStringLiteral("ثبت سپرده");
    static inline const QString kGoodsOut = QStringLiteral("خروج كالا از انبار");
    static inline const QString kDocumentApproval = QStringLiteral("تائیدیه سند");
    static inline const QString kCompanyStatus = QStringLiteral("وضعیت سپرده شرکت خاص");
    static inline const QString kReceiptAnnouncement = QStringLiteral("اعلام وصول سپرده ها");
    static inline const QString kContractStatus = QStringLiteral("وضعیت سپرده قرارداد خاص");
    static inline const QString kRefundRequest = QStringLiteral("درخواست استرداد سپرده");
    static inline const QString kOrganisationProfile = QStringLiteral("مشخصات مسئولين");
    static inline const QString kUserAdministration = QStringLiteral("معرفي كاربران");
    static inline const QString kNetworkUsers = QStringLiteral("كاربران شبكه");
    static inline const QString kSendMessage = QStringLiteral("ارسال پيام");
    static inline const QString kStockEnd = QStringLiteral("اتمام اجناس");
    static inline const QString kBackgroundPicture = QStringLiteral("تصوير پس زمينه");
    static inline const QString kStandby = QStringLiteral("خاموشي موقت");
    static inline const QString kNewUser = QStringLiteral("كاربر جديد");
    static inline const QString kExit = QStringLiteral("خروج كامل از برنامه");
    static inline const QString kAbout = QStringLiteral("درباره برنامه");
    static inline const QString kPictureTool = QStringLiteral("تصوير زمينه");
    static inline const QString kSearch = QStringLiteral("جستجو");
    static inline const QString kChangeHistory = QStringLiteral("تاريخچه تغييرات");
    static inline const QString kAgeing = QStringLiteral("سپرده هاي نگهداري شده بر حسب مدت");

    static constexpr int kLastPicture = 36;
    static inline const QString kPictureSuffix = QStringLiteral(".jpg");
    static inline const QString kMinimumCost = QStringLiteral("minimum");

    explicit Shell(Workstation &workstation);

    // The category menu, in order, and the toolbox strip.
    static const QList<Category> &categories();
    static const QList<Item> &toolbox();
    // Whether a command only asks the owner to open another screen.
    static bool opensScreen(Command command);

    // Status-bar panels 1 to 5, right to left.
    QString helpPanel() const { return kHelpPanel; }
    QString unitPanel() const;
    QString timePanel() const;
    QString datePanel() const;
    QString userPanel() const;
    // A time in the locale's long time format, without the time zone.
    static QString longTime(const QTime &time);

    // The background picture for a show, as the account row names it (or
    // the fixed picture of maintenance); empty for none.
    QString backgroundPicture() const;
    // A picture path as a file on this workstation.
    QString resolve(const QString &path) const;

    int pictureCounter() const { return m_counter; }
    // The picture folder, read from the site's picture folder file the
    // first time it is needed.
    Status pictureFolder(QString *folder);
    // Steps the counter, checks the picture file, hands it to `display`
    // (which shows it, or fails if it cannot) and writes its path into the
    // current user's account row. Failures are shown as errors; false then.
    bool browse(Step step, const std::function<Status(const QString &file)> &display);

    // "معرفي كاربران": asks for the current password; may change it.
    Admin administerUsers();

    bool confirmExit();
    bool confirmSystemClose();

private:
    Status writeAccountValue(const QString &field, const QString &value);
    std::optional<QString> storedPassword();

    Workstation &m_ws;
    int m_counter = 0;
    std::optional<QString> m_pictureFolder;
};
