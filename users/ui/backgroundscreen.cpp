/*
 * Builds the background picture dialog around a BackgroundPicture: a grid of picture buttons keyed
 * by number, plus new picture, stretch and exit. Each non-spontaneous showing reloads the stretch
 * flag and the folder, and previews are decoded once per folder. A choice is handed over with a
 * callable that shows the file in the main window, and the progress box starts only when the
 * choice is reported taken.
 */
#include "backgroundscreen.h"

#include "mainwindow.h"
#include "messages.h"
#include "picturefile.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPreviewMargin = 4;

} // namespace

BackgroundScreen::BackgroundScreen(Workstation &workstation, MainWindow &main, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ws(workstation), m_main(main), m_picture(workstation, main.shell())
{
    setWindowTitle(BackgroundPicture::kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    auto *newPicture = new QPushButton(BackgroundPicture::kNewPicture, this);
    newPicture->setAutoDefault(false);
    connect(newPicture, &QPushButton::clicked, this, &BackgroundScreen::newPicture);
    m_stretch = new QCheckBox(BackgroundPicture::kStretch, this);
    connect(m_stretch, &QCheckBox::clicked, this, &BackgroundScreen::stretch);
    auto *exit = new QPushButton(BackgroundPicture::kExit, this);
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &BackgroundScreen::reject);

    auto *below = new QHBoxLayout;
    below->addWidget(newPicture);
    below->addWidget(m_stretch, 1);
    below->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildButtons());
    layout->addLayout(below);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_progress = new SaveProgress(this);
}

QWidget *BackgroundScreen::buildButtons()
{
    auto *panel = new QWidget(this);
    // The rows of pictures read from left to right.
    panel->setLayoutDirection(Qt::LeftToRight);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    const QList<int> &numbers = BackgroundPicture::buttonNumbers();
    for (int i = 0; i < numbers.size(); ++i) {
        const int number = numbers[i];
        auto *button = new QToolButton(panel);
        button->setObjectName(QStringLiteral("picture%1").arg(number));
        button->setFixedSize(BackgroundPicture::kButtonWidth, BackgroundPicture::kButtonHeight);
        // The preview sits inside the button with kPreviewMargin on each side: a 60 by 40 button
        // would get a 52 by 32 icon.
        button->setIconSize(QSize(BackgroundPicture::kButtonWidth - 2 * kPreviewMargin,
                                  BackgroundPicture::kButtonHeight - 2 * kPreviewMargin));
        button->setToolTip(QString::number(number));
        connect(button, &QToolButton::clicked, this, [this, number] { choose(number); });
        // Buttons fill rows of kColumns from the left: with 7 columns, the tenth number (i = 9)
        // lands in row 1, column 2.
        grid->addWidget(button, i / BackgroundPicture::kColumns, i % BackgroundPicture::kColumns);
        m_buttons.insert(number, button);
    }
    return panel;
}

void BackgroundScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show() from the program reloads; a spontaneous showing from the window system, as on
    // restoring from minimised, keeps what is shown.
    if (event->spontaneous())
        return;
    m_stretch->setChecked(m_picture.stretched());
    const Status st = m_picture.readFolder();
    loadPreviews();
    // Centres the dialog on the available area: for 1920 by 1040 and a 400 by 300 dialog, the move
    // is to (760, 370).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The folder error is reported after the previews are set and the dialog placed, so the
    // buttons already show their numbers.
    if (!st.ok())
        m_ws.messages().error(st.message());
}

void BackgroundScreen::loadPreviews()
{
    if (!m_previewsOf.isNull() && m_previewsOf == m_picture.folder())
        return;
    // A null folder is kept as an empty, non-null string, so m_previewsOf no longer reads as never
    // loaded; decoding is skipped while the folder stays the same.
    m_previewsOf = m_picture.folder().isNull() ? QStringLiteral("") : m_picture.folder();
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        QToolButton *button = it.value();
        // Decoded at the size of the button, not at the size of the picture;
        // whatever is not a picture within the limits shows the number only.
        QImage preview;
        // Any outcome but Read discards whatever the read may have left in preview, so the button
        // falls back to its number.
        if (PictureFile::read(m_picture.fileOf(it.key()), &preview, button->iconSize()) != PictureFile::Outcome::Read)
            preview = QImage();
        if (preview.isNull()) {
            button->setIcon(QIcon());
            button->setText(QString::number(it.key()));
        } else {
            button->setIcon(QIcon(QPixmap::fromImage(preview)));
            button->setText(QString());
        }
    }
}

BackgroundPicture::Display BackgroundScreen::display()
{
    // BackgroundPicture calls this with the file to display; the lambda holds this screen and
    // forwards the file to the main window.
    return [this](const QString &file) { return m_main.setBackground(file); };
}

void BackgroundScreen::choose(int number)
{
    if (m_picture.choose(number, display()))
        m_progress->start();
}

void BackgroundScreen::newPicture()
{
    const QString picked = m_ws.messages().chooseOpenFile(BackgroundPicture::kNewPicture,
                                                          BackgroundPicture::kPictureFiles);
    if (m_picture.chooseFile(picked, display()))
        m_progress->start();
}

void BackgroundScreen::stretch(bool on)
{
    // The main window shows the new setting before it is stored.
    m_progress->start();
    m_main.setBackgroundStretched(on);
    m_picture.setStretched(on);
}
