/*
 * Builds a workstation the way start-up does: create writes the site files into a fresh temporary
 * folder, then Workstation::connect reads them from there. write is the helper that create and the
 * tests use for those files.
 */
#include "testworkstation.h"

#include <QFile>
#include <QFileInfo>

bool TestWorkstation::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

std::unique_ptr<TestWorkstation> TestWorkstation::create(const TestDatabase &data, const Clock &clock,
                                                         Messages &messages, SiteSettings settings, QString *why)
{
    std::unique_ptr<TestWorkstation> t(new TestWorkstation);
    // A cost the caller chose is kept; otherwise the minimum keeps password hashing fast in tests.
    if (!settings.has(SiteSettings::kPasswordHashCost))
        settings.setValue(SiteSettings::kPasswordHashCost, QStringLiteral("minimum"));
    settings.addSite({QStringLiteral("t"), QStringLiteral("server.txt"), QString(), QStringLiteral("اداره نمونه"),
                      QStringLiteral("image.txt")});
    // id.txt names site "t", and the site's server file holds the test database's connection
    // string.
    if (!t->write(QStringLiteral("id.txt"), "t") || !t->write(QStringLiteral("server.txt"), data.connection().text().toUtf8())) {
        *why = QStringLiteral("cannot write the site files");
        return nullptr;
    }
    if (Status st = Workstation::connect({clock, messages, std::move(settings), QDir(t->m_dir.path())}, &t->m_ws);
        !st.ok()) {
        *why = st.message();
        return nullptr;
    }
    return t;
}
