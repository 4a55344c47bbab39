#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Reads the pictures that users and the site's files name (background
// pictures, previews): only from a regular file, opened without blocking,
// within a file size and a pixel count checked before anything is decoded,
// and decoded no larger than it is shown. A FIFO, device, socket or folder
// named like a picture is never read, so it cannot hold up the window.
class PictureFile
{
public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
    static constexpr qint64 kMaxPixels = 50 * 1000 * 1000;

    // Refusals, each naming the file (%1); the limits in megabytes and millions of pixels (%2).
    static inline const QString kNotAFile =
        QStringLiteral("«%1» فايل معمولي نيست (پوشه، لوله يا دستگاه است) و به عنوان تصوير خوانده نمي شود");
    static inline const QString kFileTooLarge =
        QStringLiteral("فايل تصوير «%1» بزرگ تر از %2 مگابايت است و خوانده نمي شود");
    static inline const QString kTooManyPixels =
        QStringLiteral("تصوير «%1» بزرگ تر از %2 ميليون نقطه است و خوانده نمي شود");

    enum class Outcome { Read, Missing, NotAFile, FileTooLarge, TooManyPixels, Unreadable };

    // Reads `file` into *image. With a valid `fitInto` the picture is decoded
    // straight to the largest size that fits that box, keeping its shape.
    static Outcome read(const QString &file, QImage *image, const QSize &fitInto = QSize());
    // The same for a picture held in memory (`format` empty: any format).
    static Outcome decode(const QByteArray &bytes, const char *format, QImage *image, const QSize &fitInto = QSize());
    // The bytes of a picture file, undecoded (to be stored): the same checks
    // of the file as read(); Read when *bytes holds the whole file.
    static Outcome readBytes(const QString &file, QByteArray *bytes);

    // The refusal text for `outcome` naming `file`; empty for Read, Missing and Unreadable,
    // whose texts each screen has of its own.
    static QString refusal(Outcome outcome, const QString &file);
};
