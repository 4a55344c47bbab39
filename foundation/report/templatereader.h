#pragma once

#include "textstyle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <optional>

// Reads the values of a template file and says where a wrong one is:
// every failure throws TemplateReader::Error naming the place in the file
// ("bands.data.elements[2].width"), which the loader turns into a Status.
class TemplateReader
{
public:
    struct Error
    {
        QString where;
        QString what;
    };

    TemplateReader(const QJsonObject &object, QString where);

    const QString &where() const { return m_where; }
    const QJsonObject &object() const { return m_object; }
    bool has(const QString &key) const { return m_object.contains(key); }
    TemplateReader child(const QString &key) const;
    TemplateReader item(const QJsonArray &array, int index, const QString &key) const;
    QJsonArray array(const QString &key) const; // empty when absent

    double number(const QString &key) const;
    double number(const QString &key, double fallback) const;
    QString string(const QString &key) const;
    QString string(const QString &key, const QString &fallback) const;
    bool boolean(const QString &key, bool fallback) const;
    // One of `choices`; the fallback when absent.
    QString choice(const QString &key, const QStringList &choices, const QString &fallback) const;
    // "style" (a named visual constant), changed by "size" (px) and "colour" ([r, g, b]).
    TextStyle style(const QString &fallback) const;
    // "right" (the default), "left" or "center".
    Qt::Alignment alignment(Qt::Alignment fallback) const;
    // "format": only "#," is known.
    bool grouped() const;

    // Fails on keys other than `known`, so that a misspelt key is reported.
    void onlyKeys(const QStringList &known) const;

    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void fail(const QString &key, const QString &what) const;

private:
    QJsonValue required(const QString &key) const;

    QJsonObject m_object;
    QString m_where;
};
