#pragma once

#include "modalrun.h"
#include "organisationprofile.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class SaveProgress;
class Workstation;

// The organisation profile window ("مشخصات مسئولين") over OrganisationProfile.
class ProfileScreen : public QDialog
{
    Q_OBJECT
public:
    explicit ProfileScreen(Workstation &workstation, QWidget *parent = nullptr);
    ~ProfileScreen() override;

    OrganisationProfile &profile() { return m_profile; }

    // Opens the last profile row, every box locked, and runs the screen until it is left.
    void run();
    void setModalRun(ModalRun run) { m_run = std::move(run); }

    // The box of a masolin field.
    QLineEdit *box(const QString &field) const { return m_boxes.value(field); }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *exitButton() const { return m_exit; }
    QPushButton *logoButton() const { return m_browse; }
    QLabel *picture() const { return m_picture; }
    QMenu *menu() const { return m_menu; }
    SaveProgress *saveProgress() const { return m_progress; }

    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The narrowest a box is; wider when what it holds needs it.
    static constexpr int kNarrowBoxWidth = 60;
    QLineEdit *addBox(const QString &field, QWidget *parent);
    void paintLocks();
    void showValues();
    void showLogo();
    void edit();
    void save();
    void settings();
    void chooseLogo();
    void leave();

    Workstation &m_ws;
    OrganisationProfile m_profile;
    ModalRun m_run = execModal();
    QHash<QString, QLineEdit *> m_boxes;
    QPushButton *m_edit;
    QPushButton *m_save;
    QPushButton *m_exit;
    QPushButton *m_browse;
    QLabel *m_picture;
    QMenu *m_menu;
    SaveProgress *m_progress;
};
