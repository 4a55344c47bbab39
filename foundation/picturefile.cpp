#include "picturefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Outcome = PictureFile::Outcome;

// Opens `path` for reading only when it is a regular file within the size
// limit. The name is looked at first, so a FIFO, device, socket or folder is
// never opened; the file is then opened without blocking and looked at again
// through its descriptor, in case the name changed hands in between.
Outcome openRegular(const QString &path, QFile *file)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome::Missing;
    if (!info.isFile())
        return Outcome::NotAFile;
    if (info.size() > PictureFile::kMaxBytes)
        return Outcome::FileTooLarge;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Outcome::Missing : Outcome::Unreadable;
    struct stat st;
    Outcome outcome = Outcome::Read;
    if (::fstat(fd, &st) != 0)
        outcome = Outcome::Unreadable;
    else if (!S_ISREG(st.st_mode))
        outcome = Outcome::NotAFile;
    else if (st.st_size > PictureFile::kMaxBytes)
        outcome = Outcome::FileTooLarge;
    else if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        outcome = Outcome::Unreadable;
    if (outcome != Outcome::Read)
        ::close(fd);
    return outcome;
#else
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return Outcome::Unreadable;
    if (file->size() > PictureFile::kMaxBytes)
        return Outcome::FileTooLarge;
    return Outcome::Read;
#endif
}

// Decodes from `device` once its header gives a size within the pixel limit.
Outcome decodeFrom(QIODevice *device, const char *format, QImage *image, const QSize &fitInto)
{
    QImageReader reader(device, format ? QByteArray(format) : QByteArray());
    const QSize size = reader.size();
    // A picture whose header gives no size is not decoded blind.
    if (!size.isValid() || size.isEmpty())
        return Outcome::Unreadable;
    if (qint64(size.width()) * size.height() > PictureFile::kMaxPixels)
        return Outcome::TooManyPixels;
    // Room for the largest picture allowed at four bytes a pixel, whatever Qt's own default.
    reader.setAllocationLimit(int((PictureFile::kMaxPixels * 4) / (1024 * 1024)) + 1);
    if (fitInto.isValid() && !fitInto.isEmpty())
        reader.setScaledSize(size.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage read = reader.read();
    if (read.isNull())
        return Outcome::Unreadable;
    *image = read;
    return Outcome::Read;
}

} // namespace

PictureFile::Outcome PictureFile::read(const QString &file, QImage *image, const QSize &fitInto)
{
    QFile device;
    if (const Outcome opened = openRegular(file, &device); opened != Outcome::Read)
        return opened;
    return decodeFrom(&device, nullptr, image, fitInto);
}

PictureFile::Outcome PictureFile::decode(const QByteArray &bytes, const char *format, QImage *image,
                                         const QSize &fitInto)
{
    if (bytes.size() > kMaxBytes)
        return Outcome::FileTooLarge;
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return Outcome::Unreadable;
    return decodeFrom(&buffer, format, image, fitInto);
}

PictureFile::Outcome PictureFile::readBytes(const QString &file, QByteArray *bytes)
{
    QFile device;
    if (const Outcome opened = openRegular(file, &device); opened != Outcome::Read)
        return opened;
    // One byte over the limit tells a file that grew since it was looked at.
    *bytes = device.read(kMaxBytes + 1);
    if (device.error() != QFileDevice::NoError)
        return Outcome::Unreadable;
    return bytes->size() > kMaxBytes ? Outcome::FileTooLarge : Outcome::Read;
}

QString PictureFile::refusal(Outcome outcome, const QString &file)
{
    switch (outcome) {
    case Outcome::NotAFile:
        return kNotAFile.arg(file);
    case Outcome::FileTooLarge:
        return kFileTooLarge.arg(file, QString::number(kMaxBytes / (1024 * 1024)));
    case Outcome::TooManyPixels:
        return kTooManyPixels.arg(file, QString::number(kMaxPixels / (1000 * 1000)));
    case Outcome::Read:
    case Outcome::Missing:
    case Outcome::Unreadable:
        break;
    }
    return QString();
}
