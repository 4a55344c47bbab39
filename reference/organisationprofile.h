#pragma once

#include "picturefile.h"
#include "recordset.h"
#include "status.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <memory>

class Workstation;

// The organisation profile: the last row of masolin. Everything starts
// locked; edit opens the officials, fiscal year, code and bank fields;
// the settings password also opens the two name lines and `programing`.
// Leaving discards what was not saved.
class OrganisationProfile
{
public:
    static inline const QString kTitle = QStringLiteral("مشخصات مسئولين");
    static inline const QString kDirector = QStringLiteral("مدير كل");
    static inline const QString kComptroller = QStringLiteral("ذیحساب");
    static inline const QString kOfficer = QStringLiteral("مسئول سپرده :");
    static inline const QString kFiscalYear = QStringLiteral("سال مالي");
    static inline const QString kOrganisationCode = QStringLiteral("کد دستگاه :");
    static inline const QString kAcquisitionAccount = QStringLiteral("حساب تملک :");
    static inline const QString kExpenseAccount = QStringLiteral("حساب هزینه ای :");
    static inline const QString kBank = QStringLiteral("نام بانک :");
    static inline const QString kBranch = QStringLiteral("شعبه :");
    static inline const QString kLogo = QStringLiteral("تصوير سازمان :");
    static inline const QString kEditButton = QStringLiteral("ويرايش F6");
    static inline const QString kExitButton = QStringLiteral("انصراف Esc");
    static inline const QString kSaveButton = QStringLiteral("اصلاح F8");
    static inline const QString kEditItem = QStringLiteral("ويرايش");
    static inline const QString kSaveItem = QStringLiteral("اصلاح");
    static inline const QString kExitItem = QStringLiteral("خروج");
    static inline const QString kSettingsItem = QStringLiteral("تنضيمات");
    static inline const QString kLogoFilter = QStringLiteral("( .JPG ) تصوير با فرمت");
    static inline const QString kPasswordCaption = QStringLiteral("رمز عبور را وارد كنيد");
    static inline const QString kPasswordPrompt = QStringLiteral(": رمز عبور");
    // Not in the office's own texts.
    static inline const QString kLogoDialog = QStringLiteral("انتخاب تصوير سازمان");
    static inline const QString kNameLines = QStringLiteral("نام دستگاه");
    static inline const QString kTooLong = QStringLiteral("«%1» حداكثر %2 حرف مي تواند باشد؛ متن وارد شده %3 حرف است");
    static inline const QString kLogoUnreadable = QStringLiteral("فايل «%1» خوانده نمي شود: %2");
    static inline const QString kNotOpen = QStringLiteral("جدول masolin باز نيست");
    static inline const QString kFiscalYearDigits =
        QStringLiteral("براي «%1» دو رقم آخر سال را وارد كنيد (مانند 05)؛ «%2» پذيرفته نيست");
    static inline const QString kFiscalYearField = QStringLiteral("sal");
    static inline const QString kLogoNotJpeg = QStringLiteral("فايل «%1» تصوير JPEG نيست؛ تصوير قبلي باقي ماند");
    static inline const QString kLogoNotAFile =
        QStringLiteral("«%1» فايل معمولي نيست (پوشه، لوله يا دستگاه است)؛ تصوير قبلي باقي ماند");
    static inline const QString kLogoTooLarge = QStringLiteral("فايل «%1» بزرگ تر از %2 مگابايت است؛ تصوير قبلي باقي ماند");
    static inline const QString kLogoTooManyPixels =
        QStringLiteral("تصوير «%1» بزرگ تر از %2 ميليون نقطه است؛ تصوير قبلي باقي ماند");

    // A logo file is read only up to this size, and decoded only up to this many pixels.
    static constexpr qint64 kLogoMaxBytes = PictureFile::kMaxBytes;
    static constexpr qint64 kLogoMaxPixels = PictureFile::kMaxPixels;

    static inline const QString kLogoField = QStringLiteral("image");

    // Opened by edit, in the screen's order.
    static const QStringList &editFields();
    // Opened only by the settings password.
    static const QStringList &settingsFields();
    // The caption of an editable field (as its box is labelled), or the field's name.
    static QString captionOf(const QString &field);

    explicit OrganisationProfile(Workstation &workstation);

    // Reads masolin and goes to its last row; every field locked.
    Status open();
    // Discards unsaved changes, locks every field and closes the table.
    void leave();
    bool isOpen() const { return m_rows && m_rows->isOpen(); }

    void beginEdit();
    bool isEditing() const { return m_editing; }
    // Opens the name lines and `programing` when `typed` is the
    // installation's settings password; an installation without one never opens them.
    bool enterSettings(const QString &typed);
    bool inSettings() const { return m_settings; }
    bool hasSettingsPassword() const;
    bool isUnlocked(const QString &field) const;

    // A field of the profile row as shown (pending while editing).
    QString text(const QString &field) const;
    // Stores the typed values of the unlocked fields (others are ignored)
    // and a chosen logo; the organisation row of the workstation is read
    // again so that every screen sees the change. Fields stay unlocked.
    Status save(const QHash<QString, QString> &typed);
    // The last save found the row changed by another user: nothing was
    // written and the profile shows the row as stored now.
    bool changedElsewhere() const { return m_rows && m_rows->changedElsewhere(); }

    // Reads a JPEG file as the new logo (stored with the next save). A file
    // that cannot be read or is not a JPEG picture leaves the logo as it was;
    // so does anything but a regular file (never opened for real, so a FIFO
    // cannot hold the screen up) and a file or picture over the limits.
    Status chooseLogo(const QString &path);
    QByteArray logo() const;
    // The logo decoded, straight to the largest size that fits `fitInto`
    // when that is valid; null when there is none, it does not decode or it
    // is over the limits.
    QImage logoImage(const QSize &fitInto = QSize()) const;

private:
    Status ensureEditing();

    Workstation &m_ws;
    std::unique_ptr<RecordSet> m_rows;
    bool m_editing = false;
    bool m_settings = false;
};
