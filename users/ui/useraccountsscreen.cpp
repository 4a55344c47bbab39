/*
 * Lays out the user accounts dialog and routes its commands to UserAccounts. The constructor
 * builds the panel, the right check boxes, four buttons and matching context-menu actions. The
 * grid and its model are built by the first showing whose open succeeds. Each command first
 * commits any open cell edit, then calls one UserAccounts method, redraws rows and check boxes,
 * and reports a failed Status as an error message. A toggled check box writes its right to the
 * current row at once.
 */
#include "useraccountsscreen.h"

#include "accountsmodel.h"
#include "celleditor.h"
#include "datagrid.h"
#include "messages.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The id selector limits the background, border and rounding to the panel itself, so its child
// widgets do not inherit them.
const QString kPanelStyle = QStringLiteral(
    "#accountsPanel { background: rgb(202, 223, 247); border: 1px solid rgb(150, 180, 220); border-radius: 12px; }");

} // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar without close, minimise or
// maximise buttons.
UserAccountsScreen::UserAccountsScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_ws(workstation), m_accounts(workstation)
{
    setWindowTitle(UserAccounts::kCaption);
    setLayoutDirection(Qt::RightToLeft);
    // While shown, the dialog blocks input to every other window of the application.
    setWindowModality(Qt::ApplicationModal);
    // A right click shows the actions added by addCommand as the context menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("accountsPanel"));
    panel->setStyleSheet(kPanelStyle);
    auto *heading = new QLabel(UserAccounts::kHeading, panel);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // Stays empty until makeGrid adds the grid; stretch factor 1 gives it the spare width.
    m_gridPlace = new QVBoxLayout;
    // Right to left: the grid on the right, the rights on the left.
    auto *row = new QHBoxLayout;
    row->addLayout(m_gridPlace, 1);
    row->addWidget(buildRights(panel));
    auto *column = new QVBoxLayout(panel);
    column->addWidget(heading);
    column->addLayout(row, 1);

    auto *buttons = new QHBoxLayout;
    // Caption and member-function pointer pairs; with right-to-left layout the first entry, save,
    // becomes the rightmost button.
    const struct
    {
        QString caption;
        void (UserAccountsScreen::*command)();
    } commands[] = {
        {UserAccounts::kSaveButton, &UserAccountsScreen::saveAll},
        {UserAccounts::kDeleteButton, &UserAccountsScreen::removeUser},
        {UserAccounts::kNewButton, &UserAccountsScreen::newUser},
        {UserAccounts::kExitButton, &UserAccountsScreen::reject},
    };
    for (const auto &c : commands) {
        auto *button = new QPushButton(c.caption, this);
        // Keeps the dialog's Enter handling from clicking a focused or default button while the
        // user types in the grid.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, c.command);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    resize(620, 420);

    // The same four commands as window-wide key shortcuts, also listed in the context menu.
    addCommand(UserAccounts::kSaveItem, Qt::Key_F2, &UserAccountsScreen::saveAll);
    addCommand(UserAccounts::kDeleteItem, Qt::Key_F7, &UserAccountsScreen::removeUser);
    addCommand(UserAccounts::kNewItem, Qt::Key_F5, &UserAccountsScreen::newUser);
    addCommand(UserAccounts::kExitItem, Qt::Key_Escape, &UserAccountsScreen::reject);

    m_progress = new SaveProgress(this);
}

QWidget *UserAccountsScreen::buildRights(QWidget *parent)
{
    auto *side = new QWidget(parent);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    // Index 0 holds the basic rights, index 1 the entry rights; buildRights picks the box by this
    // index.
    QGroupBox *groups[] = {new QGroupBox(UserAccounts::kBasicGroup, side),
                           new QGroupBox(UserAccounts::kEntryGroup, side)};
    for (QGroupBox *group : groups) {
        new QVBoxLayout(group);
        column->addWidget(group);
    }
    // The stretch after both groups keeps them packed at the top of the column.
    column->addStretch(1);
    for (const UserAccounts::Right &right : UserAccounts::rights()) {
        // Any group other than Basic goes into the second box.
        QGroupBox *group = groups[right.group == UserAccounts::Group::Basic ? 0 : 1];
        auto *box = new QCheckBox(right.caption, group);
        // Each box is named after its field, and m_boxes maps the field to the box for showRights
        // and rightBox.
        box->setObjectName(right.field);
        group->layout()->addWidget(box);
        const QString field = right.field;
        // clicked fires only on user clicks, not on setChecked, so showRights does not write
        // rights back; the field is captured by value.
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) { toggleRight(field, on); });
        m_boxes.insert(field, box);
    }
    return side;
}

void UserAccountsScreen::addCommand(const QString &item, const QKeySequence &key,
                                    void (UserAccountsScreen::*command)())
{
    auto *action = new QAction(item, this);
    action->setShortcut(key);
    // The key works while any widget of this dialog window has focus.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, command);
    addAction(action);
}

void UserAccountsScreen::makeGrid()
{
    // Errors the model meets while editing are shown through the workstation's message box.
    m_model = new AccountsModel(m_accounts, [this](const QString &why) { m_ws.messages().error(why); }, this);
    m_grid = new DataGrid(*m_model, this);
    // As the grid's child, the model is deleted only by the grid's QObject destructor, after the
    // view's own teardown.
    m_model->setParent(m_grid); // goes after the grid that shows it
    m_grid->setObjectName(QStringLiteral("accountsGrid"));
    // Besides double click and the edit key, any typed key starts editing the current cell.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // Kept so that commitTyping can push an open editor's text into the row before a command runs.
    m_cellEditor = new CellEditor(m_grid);
    m_grid->setItemDelegate(m_cellEditor);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A row change refreshes the check boxes; a press in the grid applies the organisation's
    // keyboard rule.
    connect(m_grid, &DataGrid::rowChanged, this, &UserAccountsScreen::showRights);
    connect(m_grid, &QAbstractItemView::pressed, this, &UserAccountsScreen::applyKeyboardRule);
    m_gridPlace->addWidget(m_grid);
}

void UserAccountsScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events from the window system, such as a restore after minimising, neither move the
    // screen nor re-read the accounts.
    if (event->spontaneous())
        return;
    move(kPosition);
    // open re-reads the table on every showing. The grid is built only when open succeeds, but a
    // grid from an earlier showing is still refreshed when this open fails.
    const Status st = m_accounts.open();
    if (st.ok() && !m_grid)
        makeGrid();
    if (m_grid) {
        // Hidden on each showing, matching open(), which resets passwordsShown.
        m_grid->setColumnHidden(AccountsModel::kPasswordColumn, true);
        showRows();
        m_grid->setFocus();
    }
    report(st);
}

void UserAccountsScreen::showRows()
{
    if (!m_grid)
        return;
    m_grid->refresh();
    showRights();
}

void UserAccountsScreen::showRights()
{
    // With the accounts closed or no current row, every box is disabled and unchecked.
    const bool current = m_accounts.isOpen() && m_accounts.rows().hasCurrent();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QCheckBox *box = it.value();
        // Blocks the box's signals while it is updated, so showing a row never counts as a user
        // change.
        const QSignalBlocker quiet(box);
        box->setEnabled(current);
        box->setChecked(current && m_accounts.right(it.key()));
    }
}

void UserAccountsScreen::toggleRight(const QString &field, bool granted)
{
    // The open cell edit joins the pending row first, so this store writes both the edit and the
    // right.
    commitTyping();
    Status st = m_accounts.setRight(field, granted);
    if (st.ok())
        st = m_accounts.store();
    if (m_grid)
        m_grid->viewport()->update();
    showRights();
    report(st);
}

void UserAccountsScreen::newUser()
{
    commitTyping();
    const Status st = m_accounts.addUser();
    // With no grid yet there is nothing to redraw or select, so only the result is reported.
    if (!m_grid) {
        report(st);
        return;
    }
    // addUser sets passwordsShown, so a new user brings the password column into view.
    m_grid->setColumnHidden(AccountsModel::kPasswordColumn, !m_accounts.passwordsShown());
    showRows();
    applyKeyboardRule();
    if (st.ok()) {
        // The new row's name cell becomes current and opens for editing, so typing goes straight
        // into the name.
        const QModelIndex name = m_model->index(m_accounts.rows().position(), AccountsModel::kNameColumn);
        m_grid->setCurrentIndex(name);
        m_grid->setFocus();
        m_grid->edit(name);
    }
    report(st);
}

void UserAccountsScreen::removeUser()
{
    commitTyping();
    // removeCurrent asks first; the rows are redrawn whether the answer was yes or no.
    const Status st = m_accounts.removeCurrent();
    showRows();
    report(st);
}

void UserAccountsScreen::saveAll()
{
    commitTyping();
    // The progress gauge starts before save, which stores the pending edit and re-reads every row.
    m_progress->start();
    const Status st = m_accounts.save();
    showRows();
    report(st);
}

void UserAccountsScreen::reject()
{
    // Called while hidden, this runs neither the exit rule nor a store; the dialog only rejects.
    if (isVisible()) {
        commitTyping();
        const Status st = m_accounts.leave();
        if (m_grid)
            m_grid->refresh();
        report(st);
    }
    QDialog::reject();
}

void UserAccountsScreen::commitTyping()
{
    // Null until makeGrid has run.
    if (m_cellEditor)
        m_cellEditor->commitOpen();
}

void UserAccountsScreen::applyKeyboardRule()
{
    // The keyboard rule is applied only while connected, taken from the organisation settings.
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

void UserAccountsScreen::report(const Status &status)
{
    // Success is silent; only a failure shows its message.
    if (!status.ok())
        m_ws.messages().error(status.message());
}
