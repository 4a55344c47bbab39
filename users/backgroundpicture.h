#pragma once

#include "status.h"

#include <QList>
#include <QString>

#include <functional>

class Shell;
class Workstation;

// The user's choice of background picture: one of the numbered pictures of
// the site's picture folder, or any picture file. The picture is shown
// first and stored only when it could be shown; the choice goes into the
// user's account row (`image`) so that every later log-in shows it. All
// texts of the background picture screen stand here.
class BackgroundPicture
{
public:
    static inline const QString kCaption = QStringLiteral("تصوير پس زمينه");
    static inline const QString kNewPicture = QStringLiteral("عكس جديد ...");
    static inline const QString kStretch = QStringLiteral("كشيدن تصوير ( Stretch )");
    static inline const QString kExit = QStringLiteral("خــروج ");
    static inline const QString kPictureFiles = QStringLiteral("تصاوير (*.jpg *.jpeg *.png *.bmp *.gif)");
    // Refusal of this system's own.
    static inline const QString kPathTooLong =
        QStringLiteral("تصوير نمايش داده شد ولي نام فايل آن «%1» بيش از %2 حرف است و ذخيره نشد");

    static constexpr int kRows = 7;
    static constexpr int kColumns = 5;
    static constexpr int kButtonWidth = 78;
    static constexpr int kButtonHeight = 66;
    static constexpr int kImageWidth = 50; // user_pas.image

    // Shows a picture file in the main window, or says why it cannot; it
    // reads only a regular file within the picture limits.
    using Display = std::function<Status(const QString &file)>;

    // The number of each picture button, row by row from the top, each row
    // from left to right. Picture 21 has no button.
    static const QList<int> &buttonNumbers();

    BackgroundPicture(Workstation &workstation, Shell &shell);

    // Reads the picture folder once; while it cannot be read it stays
    // empty (the pictures are then looked for in the working folder).
    Status readFolder();
    const QString &folder() const { return m_folder; }
    // Picture N as stored: the folder, verbatim, followed by N and ".jpg".
    QString pathOf(int number) const;
    // The same as a file on this workstation.
    QString fileOf(int number) const;

    // Picture button N. Failures are shown as errors; false then, and the
    // stored choice is unchanged.
    bool choose(int number, const Display &display);
    // New picture: the file the dialog gave; an empty name (the dialog was
    // cancelled) takes the file picked last time, and nothing on first use.
    bool chooseFile(const QString &picked, const Display &display);
    const QString &lastPicked() const { return m_lastPicked; }

    // The main window's picture fills the window (it starts so).
    bool stretched() const { return m_stretched; }
    void setStretched(bool stretched) { m_stretched = stretched; }

private:
    bool apply(const QString &path, const Display &display);
    Status store(const QString &path);

    Workstation &m_ws;
    Shell &m_shell;
    QString m_folder;
    QString m_lastPicked;
    bool m_stretched = true;
};
