/*
 * Builds the organisation profile window over OrganisationProfile: one QLineEdit per profile
 * field, kept in m_boxes under the field name, which is also the box's object name. run opens the
 * profile, fills the boxes and the logo, and runs the dialog through the ModalRun. Edit, settings
 * and leave go to the profile first and then call paintLocks, which sets each box's read-only
 * flag, the programming box's visibility and which of edit or save shows from the profile's state.
 * Save hands every box's text to the profile in one hash, and leaving by button, Esc or reject
 * drops unsaved changes and closes.
 */
#include "profilescreen.h"

#include "messages.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using P = OrganisationProfile;

ProfileScreen::ProfileScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent), m_ws(workstation), m_profile(workstation)
{
    setWindowTitle(P::kTitle);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // A box that takes no typing looks it: greyed, its text still readable.
    setStyleSheet(QStringLiteral("QLineEdit:read-only { background-color: rgb(232, 232, 232); color: rgb(70, 70, 70); }"
                                 "QLineEdit:!read-only { background-color: white; border: 1px solid rgb(90, 140, 210); }"));

    auto *names = new QVBoxLayout;
    names->addWidget(addBox(QStringLiteral("nam_dasgah1"), this));
    names->addWidget(addBox(QStringLiteral("nam_dasgah2"), this));
    // addBox has already registered both boxes, so m_boxes finds them by field name.
    for (const char *field : {"nam_dasgah1", "nam_dasgah2"})
        m_boxes.value(QString::fromLatin1(field))->setAlignment(Qt::AlignCenter);

    auto *form = new QGridLayout;
    int row = 0;
    // A caption, a wide box and, for the officials, a narrow one.
    auto addRow = [&](const QString &caption, const char *wide, const char *narrow = nullptr) {
        form->addWidget(new QLabel(caption, this), row, 0);
        form->addWidget(addBox(QString::fromLatin1(wide), this), row, 1);
        if (narrow)
            form->addWidget(addBox(QString::fromLatin1(narrow), this), row, 2);
        ++row;
    };
    addRow(P::kDirector, "modirkol1", "modirkol2");
    addRow(P::kComptroller, "zihsab1", "zihsab2");
    addRow(P::kOfficer, "masol1", "masol2");
    // Nine calls in all, so row ends at 9 and the logo row goes beneath them.
    addRow(P::kFiscalYear, "sal");
    addRow(P::kOrganisationCode, "cod_dastagh");
    addRow(P::kAcquisitionAccount, "sh_hesab_tamalok");
    addRow(P::kExpenseAccount, "sh_hesab_hazinei");
    addRow(P::kBank, "bank");
    addRow(P::kBranch, "shobe");
    form->setColumnStretch(1, 3);
    form->setColumnStretch(2, 1);

    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("browseLogo"));
    m_browse->setAutoDefault(false);
    m_browse->setFixedWidth(30);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("logo"));
    // Fixed at 60 by 58 with scaled contents, so any pixmap fills the frame; showLogo decodes at
    // this size.
    m_picture->setFixedSize(60, 58);
    m_picture->setScaledContents(true);
    m_picture->setFrameShape(QFrame::Box);
    form->addWidget(new QLabel(P::kLogo, this), row, 0);
    auto *logoRow = new QHBoxLayout;
    logoRow->addWidget(m_browse);
    logoRow->addWidget(m_picture);
    logoRow->addStretch(1);
    // The logo row spans both box columns, 1 and 2.
    form->addLayout(logoRow, row, 1, 1, 2);

    // Registered like the other boxes but placed under the form; paintLocks shows it only in
    // settings mode.
    QLineEdit *programming = addBox(QStringLiteral("programing"), this);

    m_edit = new QPushButton(P::kEditButton, this);
    m_exit = new QPushButton(P::kExitButton, this);
    m_save = new QPushButton(P::kSaveButton, this);
    m_edit->setAutoDefault(false);
    m_exit->setAutoDefault(false);
    // Enter saves while the save button shows.
    m_save->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_edit);
    buttons->addWidget(m_save);
    buttons->addWidget(m_exit);
    buttons->addStretch(1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(names);
    root->addLayout(form);
    root->addWidget(programming);
    root->addLayout(buttons);

    m_progress = new SaveProgress(this);

    m_menu = new QMenu(this);
    m_menu->setLayoutDirection(Qt::RightToLeft);
    // Each action goes into the menu and onto the dialog with a window shortcut, so its key works
    // without the menu open; settings has no button and is reached only this way.
    auto addItem = [this](const QString &caption, const QKeySequence &key, void (ProfileScreen::*slot)()) {
        QAction *item = m_menu->addAction(caption);
        item->setShortcut(key);
        item->setShortcutContext(Qt::WindowShortcut);
        connect(item, &QAction::triggered, this, slot);
        addAction(item); // the keys work anywhere in the screen
    };
    addItem(P::kEditItem, QKeySequence(Qt::Key_F6), &ProfileScreen::edit);
    addItem(P::kSaveItem, QKeySequence(Qt::Key_F8), &ProfileScreen::save);
    // Esc runs leave directly; QDialog's own Esc handling calls reject, which also ends in leave.
    addItem(P::kExitItem, QKeySequence(Qt::Key_Escape), &ProfileScreen::leave);
    addItem(P::kSettingsItem, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12), &ProfileScreen::settings);

    connect(m_edit, &QPushButton::clicked, this, &ProfileScreen::edit);
    connect(m_save, &QPushButton::clicked, this, &ProfileScreen::save);
    connect(m_exit, &QPushButton::clicked, this, &ProfileScreen::leave);
    connect(m_browse, &QPushButton::clicked, this, &ProfileScreen::chooseLogo);

    // Paints from the profile's state before it is opened; run paints again once it is.
    paintLocks();
}

ProfileScreen::~ProfileScreen() = default;

// The field name becomes the object name and the hash key; a repeated field would replace the
// earlier box in the hash.
QLineEdit *ProfileScreen::addBox(const QString &field, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(field);
    m_boxes.insert(field, box);
    return box;
}

void ProfileScreen::run()
{
    // When the profile cannot be opened, the error is shown and the window never runs.
    if (Status st = m_profile.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    showValues();
    showLogo();
    paintLocks();
    m_run(*this);
    // A run that ends with the profile still open goes through leave, so its unsaved changes are
    // dropped as on Esc.
    if (m_profile.isOpen())
        leave();
}

void ProfileScreen::paintLocks()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setReadOnly(!m_profile.isUnlocked(it.key()));
    m_boxes.value(QStringLiteral("programing"))->setVisible(m_profile.inSettings());
    // Edit and save swap on the editing state, so exactly one of them shows.
    m_edit->setVisible(!m_profile.isEditing());
    m_save->setVisible(m_profile.isEditing());
}

void ProfileScreen::showValues()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        QLineEdit *box = it.value();
        box->setText(m_profile.text(it.key()));
        // Wide enough for what it holds: an official's title is never cut.
        const QMargins margins = box->textMargins() + box->contentsMargins();
        // For example, text 100 pixels wide with 2 pixels of margin on each side needs 100 + 4 +
        // 16 = 120, above the 60 floor; an empty box needs only its margins plus 16, so 60 wins
        // unless the margins exceed 44.
        const int needed = box->fontMetrics().horizontalAdvance(box->text()) + margins.left() + margins.right() + 16;
        box->setMinimumWidth(std::max(kNarrowBoxWidth, needed));
    }
    // The window grows to fit the new minimum widths.
    adjustSize();
}

void ProfileScreen::showLogo()
{
    // Decoded at the size of its box, not at the size of the picture.
    const QImage logo = m_profile.logoImage(m_picture->size());
    // A null image clears the label, so an earlier logo does not linger.
    if (logo.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(QPixmap::fromImage(logo));
}

void ProfileScreen::edit()
{
    m_profile.beginEdit();
    paintLocks();
}

void ProfileScreen::save()
{
    // Ignored before the profile is opened.
    if (!m_profile.isOpen())
        return;
    // Every box goes into the hash, read-only and hidden ones included.
    QHash<QString, QString> typed;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        typed.insert(it.key(), it.value()->text());
    if (Status st = m_profile.save(typed); !st.ok()) {
        // Changed by another user: the boxes show the row as stored now.
        if (m_profile.changedElsewhere()) {
            showValues();
            showLogo();
        }
        m_ws.messages().error(st.message());
        return;
    }
    // The progress bar starts only after the profile saved without error.
    m_progress->start();
}

void ProfileScreen::settings()
{
    // Does nothing while the profile is closed or when it has no settings password.
    if (!m_profile.isOpen() || !m_profile.hasSettingsPassword())
        return;
    const std::optional<QString> typed = m_ws.messages().inputText(P::kPasswordCaption, P::kPasswordPrompt, false);
    // A wrong password is ignored without a word.
    if (typed && m_profile.enterSettings(*typed))
        paintLocks();
}

void ProfileScreen::chooseLogo()
{
    if (!m_profile.isOpen())
        return;
    const QString file = m_ws.messages().chooseOpenFile(P::kLogoDialog, P::kLogoFilter + QStringLiteral(" (*.jpg)"));
    // An empty name leaves the logo as it was.
    if (file.isEmpty())
        return;
    if (Status st = m_profile.chooseLogo(file); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    showLogo();
}

void ProfileScreen::leave()
{
    // Unsaved changes are dropped.
    m_profile.leave();
    paintLocks();
    // The base reject is called directly, since this class's reject runs leave and would call it
    // again.
    QDialog::reject();
}

void ProfileScreen::reject()
{
    leave();
}

void ProfileScreen::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click anywhere opens the menu at the pointer; accepting the event keeps it from
    // reaching the parent.
    m_menu->popup(event->globalPos());
    event->accept();
}
