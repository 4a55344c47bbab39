#include "workstation.h"

#include "clock.h"
#include "messages.h"

#include <QSysInfo>

#include <algorithm>

Workstation::Workstation(const Clock &clock, Messages &messages, SiteSettings settings, QDir workingDir)
    : m_clock(clock), m_messages(messages), m_settings(std::move(settings)), m_workingDir(std::move(workingDir))
{
}

Workstation::~Workstation()
{
    m_org.reset();
    m_db.reset();
    m_auditor.reset();
}

Status Workstation::readSite()
{
    if (!m_settingsError.isEmpty())
        return Status::failure(m_settingsError);
    return SiteReader(m_settings, m_workingDir).read(&m_site);
}

Status Workstation::connect()
{
    m_org.reset();
    m_db = std::make_unique<Database>(ConnectionString(m_site.connectionString));
    if (Status st = m_db->open(); !st.ok())
        return st;
    QStringList missing = m_db->missingTables();
    // A history in an earlier form is not written to until the set-up tool
    // has brought it up to date: the screen says what to run.
    const bool history = std::none_of(missing.begin(), missing.end(), Schema::isOptional) && Auditor::isKept(*m_db);
    missing.removeIf(Schema::isOptional);
    if (!missing.isEmpty())
        return Status::failure(QStringLiteral("پايگاه داده «%1» جدول هاي سيستم سپرده را ندارد (%2)؛ "
                                              "آن را با deposit-admin init بسازيد")
                                   .arg(m_db->describe(), missing.join(QStringLiteral(", "))));
    m_auditor.reset();
    if (history) {
        m_auditor = std::make_unique<Auditor>([this] {
            return AuditContext{m_user.name(), computerName(), currentDate(), m_clock.now()};
        });
        m_db->setAuditor(m_auditor.get());
    }
    m_org = std::make_unique<Organisation>(*m_db);
    return m_org->open();
}

QString Workstation::computerName() const
{
    return QSysInfo::machineHostName().section(u'.', 0, 0).left(15);
}
