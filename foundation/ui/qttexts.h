#pragma once

#include <QTranslator>

class QCoreApplication;
class QLocale;

// Qt's own texts (the print and page set-up dialogs, file dialogs, message
// box buttons) in Persian: the program's own translation first
// (translations/deposit_qt_fa.ts, for what Qt's leaves in English), then
// Qt's (qtbase_fa, from beside the program, else from where Qt keeps its
// translations). A shortcut marker on a Persian letter is dropped: its
// underline would break the word apart, and no Persian letter is a key on
// the keyboards the shortcuts are meant for.
class QtTexts : public QTranslator
{
public:
    explicit QtTexts(QObject *parent = nullptr);

    // Loads both translations for `locale` and installs them in `app`.
    static void install(QCoreApplication &app, const QLocale &locale);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // "&چاپ" → "چاپ", "وی&ژگی‌ها" → "ویژگی‌ها"; "&Print" and "&&" stay.
    static QString withoutPersianShortcuts(const QString &text);

private:
    bool load(const QLocale &locale);

    QTranslator m_own;
    QTranslator m_qt;
};
