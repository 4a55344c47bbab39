/*
 * Answers lookups from two translators in turn, the program's own first and Qt's qtbase second,
 * and strips shortcut markers before Persian letters from whatever either returns. install()
 * creates one owned by the application and installs it only if load() found at least one of the
 * two translations.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

QtTexts::QtTexts(QObject *parent) : QTranslator(parent) {}

void QtTexts::install(QCoreApplication &app, const QLocale &locale)
{
    // Parented to the application so it lives as long as the application does; it is deleted at
    // once when neither translation loaded, so no empty translator is installed.
    auto *texts = new QtTexts(&app);
    if (texts->load(locale))
        QCoreApplication::installTranslator(texts);
    else
        delete texts;
}

bool QtTexts::load(const QLocale &locale)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
    // The copy beside the program wins; the place where Qt keeps its translations is tried only
    // when that load fails.
    const bool qt = m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), besideProgram)
                    || m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    const bool own = m_own.load(locale, QStringLiteral("deposit_qt"), QStringLiteral("_"), QStringLiteral(":/translations"));
    return qt || own;
}

QString QtTexts::translate(const char *context, const char *sourceText, const char *disambiguation, int n) const
{
    QString text = m_own.translate(context, sourceText, disambiguation, n);
    // An empty result means the program's own translation has no entry, so Qt's is asked.
    if (text.isEmpty())
        text = m_qt.translate(context, sourceText, disambiguation, n);
    return withoutPersianShortcuts(text);
}

bool QtTexts::isEmpty() const
{
    return m_own.isEmpty() && m_qt.isEmpty();
}

QString QtTexts::withoutPersianShortcuts(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone '&' at the very end fails this test and is copied as it is.
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] == u'&') { // a written ampersand
                out += QStringLiteral("&&");
                ++i;
                continue;
            }
            // Only the marker is skipped; the Arabic-script letter itself is copied on the next
            // pass, while "&P" keeps its marker.
            if (text[i + 1].script() == QChar::Script_Arabic)
                continue;
        }
        out += text[i];
    }
    return out;
}
