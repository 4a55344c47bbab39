#include "workstation.h"

#include "auditchain.h"
#include "clock.h"
#include "messages.h"
#include "persiancalendar.h"

#include <QSysInfo>

#include <algorithm>

Status Workstation::connect(const WorkstationSetup &setup, std::unique_ptr<Workstation> *out)
{
    out->reset();
    if (!setup.settingsError.isEmpty())
        return Status::failure(setup.settingsError);
    SiteConnection site;
    if (setup.site)
        site = *setup.site;
    else if (Status st = SiteReader(setup.settings, setup.workingDir).read(&site); !st.ok())
        return st;
    int timeout = 0;
    if (Status st = setup.settings.statementTimeoutSeconds(&timeout); !st.ok())
        return st;
    auto db = std::make_unique<Database>(ConnectionString(site.connectionString));
    db->setStatementTimeout(timeout);
    if (Status st = db->open(); !st.ok())
        return st;
    if (Status st = MovedMarker::check(*db); !st.ok())
        return st;
    std::unique_ptr<Workstation> ws(new Workstation(setup, std::move(site), std::move(db)));
    if (Status st = ws->open(); !st.ok())
        return st;
    *out = std::move(ws);
    return Status::success();
}

Workstation::Workstation(const WorkstationSetup &setup, SiteConnection site, std::unique_ptr<Database> db)
    : m_clock(setup.clock), m_messages(setup.messages), m_settings(setup.settings), m_workingDir(setup.workingDir),
      m_site(std::move(site)), m_db(std::move(db)), m_org(std::make_unique<Organisation>(*m_db))
{
}

Workstation::~Workstation()
{
    m_org.reset();
    m_db.reset();
    m_auditor.reset();
}

Status Workstation::open()
{
    QStringList missing;
    // A database that cannot be read says why, in the engine's words.
    if (Status st = m_db->missingTables(&missing); !st.ok())
        return st;
    // A history in an earlier form is not written to until the set-up tool
    // has brought it up to date: the screen says what to run.
    const bool history = !missing.contains(QStringLiteral("audit_log")) && Auditor::isKept(*m_db);
    // A database whose history has begun its chain is never written to
    // without it: a history table renamed or dropped stops the program.
    if (!history && AuditChain::hasStarted(*m_db))
        return Status::failure(AuditChain::kLost.arg(m_db->describe()));
    missing.removeIf(Schema::isOptional);
    if (!missing.isEmpty())
        return Status::failure(QStringLiteral("پايگاه داده «%1» جدول هاي سيستم سپرده را ندارد (%2)؛ "
                                              "آن را با deposit-admin init بسازيد")
                                   .arg(m_db->describe(), missing.join(QStringLiteral(", "))));
    if (history) {
        m_auditor = std::make_unique<Auditor>([this] {
            // The date and the time of one reading of the clock: a change
            // made just after midnight is dated the new day.
            const QDateTime now = m_clock.now();
            return AuditContext{changedBy(), computerName(), PersianCalendar::entryDate(now.date()), now};
        });
        m_db->setAuditor(m_auditor.get());
    }
    return m_org->open();
}

QString Workstation::currentDate() const
{
    return PersianCalendar::entryDate(m_clock.today());
}

Status Workstation::writeDateStamp()
{
    ActingAs program(*this, kSystemUser);
    return m_org->writeDateStamp(m_clock);
}

QString Workstation::changedBy() const
{
    if (!m_actingAs.isEmpty())
        return m_actingAs;
    return m_user.name().isEmpty() ? kSystemUser : m_user.name();
}

QString Workstation::computerName() const
{
    return QSysInfo::machineHostName().section(u'.', 0, 0).left(15);
}
