#pragma once

#include "keyboardrule.h"
#include "useraccounts.h"

#include <QDialog>
#include <QHash>
#include <QPoint>

class AccountsModel;
class CellEditor;
class DataGrid;
class QCheckBox;
class QVBoxLayout;
class SaveProgress;
class Workstation;

// The user accounts screen: the accounts grid, the six right check boxes
// and the commands save (F2), delete user (F7), new user (F5) and exit
// (Esc), as buttons and in the context menu. Stays on top, has no
// title-bar buttons and opens at a fixed place. Each showing reads the
// accounts again; Esc applies the exit rule.
class UserAccountsScreen : public QDialog
{
    Q_OBJECT
public:
    static constexpr QPoint kPosition{120, 90};

    explicit UserAccountsScreen(Workstation &workstation, QWidget *parent = nullptr);

    UserAccounts &accounts() { return m_accounts; }
    // The grid, made by the first showing; nullptr before.
    DataGrid *grid() const { return m_grid; }
    QCheckBox *rightBox(const QString &field) const { return m_boxes.value(field); }
    SaveProgress &saveProgress() const { return *m_progress; }

    // The commands, as their keys run them.
    void newUser();
    void removeUser();
    void saveAll();
    // Esc: the exit rule, then the screen closes.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildRights(QWidget *parent);
    void addCommand(const QString &item, const QKeySequence &key, void (UserAccountsScreen::*command)());
    void makeGrid();
    void showRows();
    void showRights();
    void toggleRight(const QString &field, bool granted);
    void commitTyping();
    void applyKeyboardRule();
    void report(const Status &status);

    Workstation &m_ws;
    UserAccounts m_accounts;
    KeyboardRule m_keyboard;
    QVBoxLayout *m_gridPlace = nullptr;
    AccountsModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    CellEditor *m_cellEditor = nullptr;
    QHash<QString, QCheckBox *> m_boxes;
    SaveProgress *m_progress;
};
