/*
 * Builds the shared pick dialog: an empty grid slot on top, a coloured filter panel with the code
 * and name boxes, and accept and cancel buttons. runPick opens the PickList and the grid over its
 * rows, runs the dialog through the ModalRun, then closes the list and hands back what accept
 * stored in m_chosen. Typing in either box passes both texts to the list as criteria and refreshes
 * the grid. The connected organisation's keyboard rule is applied on opening, on each criteria
 * change and when the name box is clicked, and accept and reject both close the list before the
 * dialog itself closes.
 */
#include "pickdialog.h"

#include "datagrid.h"
#include "messages.h"
#include "recordsetmodel.h"
#include "workstation.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// The window hints ask for a title bar and none of the other default decorations.
PickDialog::PickDialog(Workstation &workstation, PickList::Definition definition, Captions captions,
                       QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ws(workstation),
      m_def(std::move(definition)), m_captions(std::move(captions))
{
    setWindowTitle(m_captions.title);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    resize(520, 440);

    // Stays empty until openList places the grid in it on the first successful opening.
    m_gridSlot = new QVBoxLayout;

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("filterPanel"));
    // The object-name selector colours only the panel frame, not the labels and boxes inside it.
    panel->setStyleSheet(QStringLiteral("#filterPanel { background-color: %1; }").arg(kPanelColour.name()));
    auto *filter = new QGridLayout(panel);
    m_codeBox = new QLineEdit(panel);
    m_codeBox->setObjectName(QStringLiteral("codeFilter"));
    m_nameBox = new QLineEdit(panel);
    m_nameBox->setObjectName(QStringLiteral("nameFilter"));
    // Right to left: the code box at the right, the name box at the left.
    filter->addWidget(new QLabel(m_captions.codeFilter, panel), 0, 0);
    filter->addWidget(new QLabel(m_captions.nameFilter, panel), 0, 1);
    filter->addWidget(m_codeBox, 1, 0);
    filter->addWidget(m_nameBox, 1, 1);
    // With stretch 1 against 3, the name box gets three times the spare width of the code box.
    filter->setColumnStretch(0, 1);
    filter->setColumnStretch(1, 3);

    m_accept = new QPushButton(kAccept, this);
    m_accept->setObjectName(QStringLiteral("accept"));
    m_accept->setDefault(true);
    m_cancel = new QPushButton(kCancel, this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Without this, a focused cancel button would become the default and take Enter away from
    // accept.
    m_cancel->setAutoDefault(false);
    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_accept);
    m_buttons->addWidget(m_cancel);
    m_buttons->addStretch(1);

    auto *root = new QVBoxLayout(this);
    root->addLayout(m_gridSlot, 1);
    root->addWidget(panel);
    root->addLayout(m_buttons);

    connect(m_accept, &QPushButton::clicked, this, &PickDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &PickDialog::reject);
    // A change in either box reruns the filter with the texts of both.
    for (QLineEdit *box : {m_codeBox, m_nameBox})
        connect(box, &QLineEdit::textChanged, this, &PickDialog::criteriaChanged);
    m_nameBox->installEventFilter(this);
}

PickDialog::~PickDialog() = default;

// A null value, or one that does not convert to int, gives nullopt; for example "12" gives 12 and
// "ab" gives nullopt.
std::optional<int> PickDialog::toCode(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool PickDialog::openList()
{
    applyKeyboardRule();
    // The PickList is made once and reopened on every later call.
    if (!m_list)
        m_list = std::make_unique<PickList>(m_ws.db(), m_def);
    if (Status st = m_list->open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return false;
    }
    // The model and grid are made once, over the list's rows; later openings only refresh them.
    if (!m_grid) {
        m_model = new RecordSetModel(m_list->rows(),
                                     {{m_def.codeField, m_captions.codeColumn, Qt::AlignCenter},
                                      {m_def.nameField, m_captions.nameColumn}},
                                     this);
        m_grid = new DataGrid(*m_model, this);
        m_grid->setObjectName(QStringLiteral("grid"));
        m_grid->setWholeRowSelection(true);
        m_gridSlot->addWidget(m_grid);
        connect(m_grid, &DataGrid::doubleClicked, this, [this](const QModelIndex &at) {
            // A double-click off the rows gives an invalid index and is ignored.
            if (at.isValid())
                accept();
        });
    }
    // Both boxes start empty, so every row shows.
    for (QLineEdit *box : {m_codeBox, m_nameBox}) {
        // Blocked so that clearing does not send criteriaChanged, which would set criteria and
        // refresh the grid once per box.
        const QSignalBlocker quiet(box);
        box->clear();
    }
    m_grid->refresh();
    m_grid->setFocus();
    return true;
}

void PickDialog::closeList()
{
    if (m_list)
        m_list->close();
    if (m_grid)
        m_grid->refresh();
}

// Resetting first keeps an earlier pick from being returned when this run chooses nothing; a
// failed opening returns before the dialog shows.
std::optional<PickDialog::Values> PickDialog::runPick()
{
    m_chosen.reset();
    if (!openList())
        return std::nullopt;
    m_run(*this);
    // A run that returned without closing the dialog chose nothing.
    if (isVisible())
        reject();
    closeList();
    // Returns the pick and leaves m_chosen empty for the next run.
    return std::exchange(m_chosen, std::nullopt);
}

void PickDialog::accept()
{
    // The values are read before closeList, and only while the list is open.
    if (m_list && m_list->isOpen())
        m_chosen = Values{m_list->chosen(m_def.codeField), m_list->chosen(m_def.nameField)};
    closeList();
    QDialog::accept();
}

void PickDialog::reject()
{
    closeList();
    QDialog::reject();
}

void PickDialog::reread()
{
    if (!m_list)
        return;
    if (Status st = m_list->reread(); !st.ok())
        m_ws.messages().error(st.message());
    // The grid is refreshed even when rereading failed.
    if (m_grid)
        m_grid->refresh();
}

void PickDialog::criteriaChanged()
{
    applyKeyboardRule();
    // A grid always exists here, since only openList opens the list and it makes the grid first.
    if (!m_list || !m_list->isOpen())
        return;
    const Status st = m_list->setCriteria(m_codeBox->text(), m_nameBox->text());
    m_grid->refresh();
    if (!st.ok())
        m_ws.messages().error(st.message());
}

void PickDialog::applyKeyboardRule()
{
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

bool PickDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The press is still passed on, so the box takes focus as usual.
    if (watched == m_nameBox && event->type() == QEvent::MouseButtonPress)
        applyKeyboardRule();
    return QDialog::eventFilter(watched, event);
}
