/*
 * Edits the organisation profile in masolin behind two locks. beginEdit unlocks the editFields
 * group, and enterSettings unlocks the settingsFields group only after the typed text matches the
 * stored settings password. save() writes only unlocked fields whose text differs from the stored
 * text, checking widths and the fiscal year before anything is written, then posts and reloads the
 * workstation's organisation data. chooseLogo reads the file and test-decodes it before putting
 * its bytes into the pending row's logo field.
 */
#include "organisationprofile.h"

#include "dateentry.h"

#include "passwordhash.h"
#include "sitesettings.h"
#include "workstation.h"

#include <QFile>

#include <cerrno>

namespace {

// The longest text save() accepts for any unlocked field, counted in UTF-16 units.
const int kFieldWidth = 50;
// What a chosen logo is decoded to only to see that it decodes.
const QSize kProbeSize(64, 64);

bool looksLikeJpeg(const QByteArray &bytes)
{
    // Every JPEG file starts with the SOI marker followed by another marker.
    return bytes.size() > 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8 && quint8(bytes[2]) == 0xFF;
}

// Decodes a JPEG logo no larger than `fitInto`, within the picture limits.
PictureFile::Outcome decodeJpeg(const QByteArray &bytes, const QSize &fitInto, QImage *image)
{
    if (!looksLikeJpeg(bytes))
        return PictureFile::Outcome::Unreadable;
    return PictureFile::decode(bytes, "JPEG", image, fitInto);
}

} // namespace

const QStringList &OrganisationProfile::editFields()
{
    // These fields are unlocked by beginEdit; the static list is built on the first call.
    static const QStringList fields{
        QStringLiteral("modirkol1"),        QStringLiteral("modirkol2"), QStringLiteral("zihsab1"),
        QStringLiteral("zihsab2"),          QStringLiteral("masol1"),    QStringLiteral("masol2"),
        QStringLiteral("sal"),              QStringLiteral("cod_dastagh"), QStringLiteral("sh_hesab_tamalok"),
        QStringLiteral("sh_hesab_hazinei"), QStringLiteral("bank"),      QStringLiteral("shobe"),
    };
    return fields;
}

const QStringList &OrganisationProfile::settingsFields()
{
    static const QStringList fields{QStringLiteral("nam_dasgah1"), QStringLiteral("nam_dasgah2"),
                                    QStringLiteral("programing")};
    return fields;
}

QString OrganisationProfile::captionOf(const QString &field)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("modirkol1"), kDirector},
        {QStringLiteral("modirkol2"), kDirector},
        {QStringLiteral("zihsab1"), kComptroller},
        {QStringLiteral("zihsab2"), kComptroller},
        {QStringLiteral("masol1"), kOfficer},
        {QStringLiteral("masol2"), kOfficer},
        {QStringLiteral("sal"), kFiscalYear},
        {QStringLiteral("cod_dastagh"), kOrganisationCode},
        {QStringLiteral("sh_hesab_tamalok"), kAcquisitionAccount},
        {QStringLiteral("sh_hesab_hazinei"), kExpenseAccount},
        {QStringLiteral("bank"), kBank},
        {QStringLiteral("shobe"), kBranch},
        {QStringLiteral("nam_dasgah1"), kNameLines},
        {QStringLiteral("nam_dasgah2"), kNameLines},
    };
    // A field without an entry, such as programing, uses its own name as its caption.
    return captions.value(field, field);
}

OrganisationProfile::OrganisationProfile(Workstation &workstation) : m_ws(workstation) {}

Status OrganisationProfile::open()
{
    if (!m_rows)
        m_rows = std::make_unique<RecordSet>(m_ws.db(), QStringLiteral("masolin"));
    // Captions cover the logo and both field groups, and are set before each open.
    QHash<QString, QString> captions{{kLogoField, kLogo}};
    for (const QStringList *fields : {&editFields(), &settingsFields()}) {
        for (const QString &field : *fields)
            captions.insert(field, captionOf(field));
    }
    m_rows->setCaptions(captions);
    // Both locks close on every open, so a reopened profile starts read-only.
    m_editing = false;
    m_settings = false;
    if (Status st = m_rows->open(); !st.ok())
        return st;
    // The last row becomes current. With no rows, hasCurrent() is false and ensureEditing appends
    // one.
    m_rows->last();
    return Status::success();
}

void OrganisationProfile::leave()
{
    if (m_rows) {
        m_rows->cancel();
        m_rows->close();
    }
    m_editing = false;
    m_settings = false;
}

void OrganisationProfile::beginEdit()
{
    // Ignored while closed, so no field unlocks.
    if (isOpen())
        m_editing = true;
}

bool OrganisationProfile::hasSettingsPassword() const
{
    return m_ws.settings().has(SiteSettings::kSettingsPassword);
}

bool OrganisationProfile::enterSettings(const QString &typed)
{
    // Without a stored password the settings fields never unlock; the typed text is compared with
    // PasswordHash::sameSecret.
    if (!isOpen() || !hasSettingsPassword()
        || !PasswordHash::sameSecret(typed, m_ws.settings().value(SiteSettings::kSettingsPassword)))
        return false;
    m_settings = true;
    return true;
}

bool OrganisationProfile::isUnlocked(const QString &field) const
{
    // The logo field is in neither group, so it is never unlocked here; chooseLogo writes it
    // without this check.
    return (m_editing && editFields().contains(field)) || (m_settings && settingsFields().contains(field));
}

QString OrganisationProfile::text(const QString &field) const
{
    return isOpen() ? m_rows->value(field).toString() : QString();
}

Status OrganisationProfile::ensureEditing()
{
    // A set already in edit or insert state is left as it is, so a save begins at most one edit.
    if (m_rows->state() == RecordSet::State::Edit || m_rows->state() == RecordSet::State::Insert)
        return Status::success();
    // A table without a row gets one.
    return m_rows->hasCurrent() ? m_rows->edit() : m_rows->append();
}

Status OrganisationProfile::save(const QHash<QString, QString> &typed)
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    // Every unlocked typed field is checked before any value is written, so one field that is too
    // long stops the whole save; locked fields are not checked.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (isUnlocked(it.key()) && it.value().size() > kFieldWidth)
            return Status::failure(kTooLong.arg(captionOf(it.key())).arg(kFieldWidth).arg(it.value().size()));
    }
    QHash<QString, QString> values = typed;
    // The fiscal year is two digits, stored as ASCII whatever the keyboard
    // typed: the date stamp start-up writes is "13" and these two.
    if (auto year = values.find(kFiscalYearField); year != values.end() && isUnlocked(kFiscalYearField)
        && year.value() != text(kFiscalYearField)) {
        const QString digits = asciiDigits(year.value().trimmed());
        const bool twoDigits = digits.size() == 2 && digits[0] >= u'0' && digits[0] <= u'9' && digits[1] >= u'0'
            && digits[1] <= u'9';
        if (!twoDigits)
            return Status::failure(kFiscalYearDigits.arg(kFiscalYear, year.value()));
        *year = digits;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Locked and unchanged values are skipped; if nothing differs, no edit begins before
        // post().
        if (!isUnlocked(it.key()) || it.value() == text(it.key()))
            continue;
        if (Status st = ensureEditing(); !st.ok())
            return st;
        if (Status st = m_rows->setValue(it.key(), it.value()); !st.ok())
            return st;
    }
    if (Status st = m_rows->post(); !st.ok())
        return st;
    // The save's result is the status of reloading the workstation's organisation data after a
    // successful post.
    return m_ws.organisation().reload();
}

Status OrganisationProfile::chooseLogo(const QString &path)
{
    if (!isOpen())
        return Status::failure(kNotOpen);
    using Outcome = PictureFile::Outcome;
    QByteArray bytes;
    // Only a file that readBytes read is test-decoded, at kProbeSize; each outcome then maps to
    // its own message.
    Outcome outcome = PictureFile::readBytes(path, &bytes);
    QImage probe;
    if (outcome == Outcome::Read)
        outcome = decodeJpeg(bytes, kProbeSize, &probe);
    switch (outcome) {
    case Outcome::Read:
        break;
    case Outcome::Missing:
        return Status::failure(kLogoUnreadable.arg(path, qt_error_string(ENOENT)));
    case Outcome::NotAFile:
        return Status::failure(kLogoNotAFile.arg(path));
    case Outcome::FileTooLarge:
        // The limits are shown in whole MiB and whole megapixels, using integer division.
        return Status::failure(kLogoTooLarge.arg(path, QString::number(kLogoMaxBytes / (1024 * 1024))));
    case Outcome::TooManyPixels:
        return Status::failure(kLogoTooManyPixels.arg(path, QString::number(kLogoMaxPixels / (1000 * 1000))));
    case Outcome::Unreadable:
        return Status::failure(kLogoNotJpeg.arg(path));
    }
    // The raw bytes go into the pending row, not the probe image, and nothing is posted until
    // save().
    if (Status st = ensureEditing(); !st.ok())
        return st;
    return m_rows->setValue(kLogoField, bytes);
}

QByteArray OrganisationProfile::logo() const
{
    return isOpen() ? m_rows->value(kLogoField).toByteArray() : QByteArray();
}

QImage OrganisationProfile::logoImage(const QSize &fitInto) const
{
    QImage image;
    // An empty logo fails the JPEG check, so it yields a null QImage like any other failed decode.
    if (decodeJpeg(logo(), fitInto, &image) != PictureFile::Outcome::Read)
        return QImage();
    return image;
}
