#pragma once

#include "backgroundpicture.h"

#include <QDialog>
#include <QHash>

class MainWindow;
class QCheckBox;
class QToolButton;
class SaveProgress;
class Workstation;

// The background picture screen: 35 picture buttons showing small previews
// of the numbered pictures, new picture, stretch and exit. Fixed size,
// centred on the desktop, with a close box. A choice is shown in the main
// window at once and stored for the user's later log-ins.
class BackgroundScreen : public QDialog
{
    Q_OBJECT
public:
    BackgroundScreen(Workstation &workstation, MainWindow &main, QWidget *parent = nullptr);

    BackgroundPicture &picture() { return m_picture; }
    // The button of picture N; nullptr for a number without a button.
    QToolButton *pictureButton(int number) const { return m_buttons.value(number); }
    QCheckBox *stretchBox() const { return m_stretch; }
    SaveProgress &saveProgress() const { return *m_progress; }

    // "عكس جديد ...".
    void newPicture();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildButtons();
    void choose(int number);
    void stretch(bool on);
    void loadPreviews();
    BackgroundPicture::Display display();

    Workstation &m_ws;
    MainWindow &m_main;
    BackgroundPicture m_picture;
    QHash<int, QToolButton *> m_buttons;
    QCheckBox *m_stretch;
    SaveProgress *m_progress;
    // The folder whose pictures the previews show; null before the first.
    QString m_previewsOf;
};
