/*
 * Shows one code list as a modal right-to-left dialog. It holds code and title boxes for the
 * current row, a grid built on the first run, an optional row count, a filter panel that is
 * visible only while searching, and a command bar. Every action goes through the CodeList. Its
 * mode (Browse, Search, New or Edit) decides which boxes are writable, what the save button says,
 * whether the grid takes input and where focus goes, and paintMode applies this again after each
 * action. run opens the list, restores the last search criteria, shows the dialog and closes the
 * list afterwards.
 */
#include "listscreen.h"

#include "amount.h"
#include "commandbar.h"
#include "datagrid.h"
#include "listmodel.h"
#include "messages.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "saveprogress.h"
#include "workstation.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString barStyle()
{
    // Buttons rest in CommandBar::kButtonColour, take ListScreen::kButtonUnderPointer under the
    // pointer and turn grey when disabled.
    return QStringLiteral("QPushButton { background-color: %1; border: 1px solid #7f9db9; border-radius: 2px;"
                          " padding: 4px 12px; color: black; }"
                          " QPushButton:hover { background-color: %2; }"
                          " QPushButton:disabled { color: gray; }")
        .arg(CommandBar::kButtonColour.name(), ListScreen::kButtonUnderPointer.name());
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ListScreen::ListScreen(Workstation &workstation, std::unique_ptr<CodeList> list, QWidget *parent)
    : QDialog(parent), m_ws(workstation), m_list(std::move(list)),
      m_previewRun([](ReportPreview &preview) { preview.exec(); })
{
    const CodeList::Definition &def = m_list->definition();
    setWindowTitle(def.title);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    resize(560, 560);

    auto *banner = new QLabel(def.title, this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setStyleSheet(QStringLiteral("background: #cadff7; color: navy; font-weight: bold; font-size: 14pt;"
                                         " padding: 6px;"));

    auto *data = new QGridLayout;
    data->addWidget(caption(CodeList::kCodeCaption, this), 0, 0);
    data->addWidget(caption(def.titleCaption, this), 0, 1);
    // Every box is made through addBox so this dialog filters its events, and a mouse press in any
    // box applies the keyboard rule again.
    m_code = addBox(this);
    m_code->setObjectName(QStringLiteral("code"));
    m_title = addBox(this);
    m_title->setObjectName(QStringLiteral("title"));
    data->addWidget(m_code, 1, 0);
    data->addWidget(m_title, 1, 1);
    data->setColumnStretch(0, 1);
    data->setColumnStretch(1, 4);

    m_gridSlot = new QVBoxLayout;

    m_filterPanel = new QGroupBox(CodeList::kFilterPanel, this);
    m_filterPanel->setObjectName(QStringLiteral("filterPanel"));
    auto *filter = new QGridLayout(m_filterPanel);
    filter->addWidget(caption(CodeList::kCodeCaption, m_filterPanel), 0, 0);
    filter->addWidget(caption(def.titleCaption, m_filterPanel), 0, 1);
    m_codeFilter = addBox(m_filterPanel);
    m_codeFilter->setObjectName(QStringLiteral("codeFilter"));
    m_titleFilter = addBox(m_filterPanel);
    m_titleFilter->setObjectName(QStringLiteral("titleFilter"));
    filter->addWidget(m_codeFilter, 1, 0);
    filter->addWidget(m_titleFilter, 1, 1);
    filter->setColumnStretch(0, 1);
    filter->setColumnStretch(1, 4);

    m_bar = new CommandBar(this);
    m_bar->setStyleSheet(barStyle());
    // Each browse action has a function key; save and cancel arrive instead as CommandBar signals.
    m_bar->addBrowseButton(CodeList::kPrint, QKeySequence(Qt::Key_F12), [this] { print(); });
    m_bar->addBrowseButton(CodeList::kSearch, QKeySequence(Qt::Key_F9), [this] { search(); });
    m_bar->addBrowseButton(CodeList::kEdit, QKeySequence(Qt::Key_F6), [this] { editRow(); });
    m_bar->addBrowseButton(CodeList::kNew, QKeySequence(Qt::Key_F5), [this] { newRow(); });
    m_bar->addBrowseButton(CodeList::kDelete, QKeySequence(Qt::Key_F7), [this] { removeRow(); });
    m_bar->addBrowseButton(CodeList::kExit, QKeySequence(Qt::Key_Escape), [this] { leave(); });
    connect(m_bar, &CommandBar::saveRequested, this, &ListScreen::save);
    connect(m_bar, &CommandBar::cancelRequested, this, &ListScreen::cancel);

    m_progress = new SaveProgress(this);

    auto *root = new QVBoxLayout(this);
    root->addWidget(banner);
    root->addLayout(data);
    root->addLayout(m_gridSlot, 1);
    // The count row exists only when the definition has a count caption; otherwise m_count stays
    // null and showCount does nothing.
    if (!def.countCaption.isEmpty()) {
        auto *countRow = new QHBoxLayout;
        m_count = new QLabel(this);
        m_count->setObjectName(QStringLiteral("count"));
        countRow->addWidget(new QLabel(def.countCaption, this));
        countRow->addWidget(m_count);
        countRow->addStretch(1);
        root->addLayout(countRow);
    }
    root->addWidget(m_filterPanel);
    root->addWidget(m_bar);

    // In New or Edit, Enter in the code box moves to the title and Enter in the title saves; in
    // other modes these boxes are read-only and Enter does nothing here.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (m_list->mode() == CodeList::Mode::New || m_list->mode() == CodeList::Mode::Edit)
            m_title->setFocus();
    });
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (m_list->mode() == CodeList::Mode::New || m_list->mode() == CodeList::Mode::Edit)
            save();
    });
    // The data boxes apply the keyboard rule again only on user edits (textEdited). The filter
    // boxes also rebuild the criteria on every text change, including text set by code.
    for (QLineEdit *box : {m_code, m_title})
        connect(box, &QLineEdit::textEdited, this, &ListScreen::applyKeyboardRule);
    for (QLineEdit *box : {m_codeFilter, m_titleFilter}) {
        connect(box, &QLineEdit::textChanged, this, &ListScreen::criteriaChanged);
        connect(box, &QLineEdit::textEdited, this, &ListScreen::applyKeyboardRule);
    }

    // paintMode runs here before any grid exists, so its grid branches are skipped until run
    // builds the grid.
    m_filterPanel->hide();
    paintMode();
}

ListScreen::~ListScreen() = default;

QLineEdit *ListScreen::addBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->installEventFilter(this);
    return box;
}

// Creates the model and grid once, over the list's own record set, with the code column centred.
// The highlight is set for both active and inactive groups so the current row stays marked when
// the grid loses focus.
void ListScreen::buildGrid()
{
    const CodeList::Definition &def = m_list->definition();
    m_model = new ListModel(m_list->rows(),
                            {{def.codeField, CodeList::kCodeColumn, Qt::AlignCenter},
                             {def.titleField, def.titleCaption}},
                            this);
    m_grid = new DataGrid(*m_model, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setWholeRowSelection(true);
    QPalette look = m_grid->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        look.setColor(group, QPalette::Highlight, kSelectedCell);
        look.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    m_grid->setPalette(look);
    m_grid->addOrderItem(CodeList::kOrderByCode, def.codeField);
    m_grid->orderMenu()->addSeparator();
    m_grid->addOrderItem(CodeList::kOrderByTitle, def.titleField);
    m_gridSlot->addWidget(m_grid);
    // Moving in the grid refills the boxes only in Browse or Search; in New or Edit the grid is
    // disabled and the boxes keep the typed values.
    connect(m_grid, &DataGrid::rowChanged, this, [this] {
        if (m_list->mode() == CodeList::Mode::Browse || m_list->mode() == CodeList::Mode::Search)
            showRow();
    });
}

void ListScreen::run()
{
    // If the open fails, the message is shown and the dialog is never shown.
    if (Status st = m_list->open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    // The grid is built on the first successful run and reused by later runs.
    if (!m_grid)
        buildGrid();
    // The filter boxes keep their text from the last search.
    (void)m_list->setCriteria(m_codeFilter->text(), m_titleFilter->text());
    refreshGrid();
    showCount();
    paintMode();
    applyKeyboardRule();
    // m_run shows the dialog. When it returns, the list is closed if it is still open, for example
    // when leave did not run.
    m_run(*this);
    if (m_list->isOpen())
        m_list->close();
}

void ListScreen::paintBox(QLineEdit *box, bool open)
{
    // A locked box is read-only and painted kLockedBox; a writable one is painted kOpenBox.
    box->setReadOnly(!open);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black; }")
                           .arg((open ? kOpenBox : kLockedBox).name()));
}

void ListScreen::paintMode()
{
    const CodeList::Mode mode = m_list->mode();
    const bool editing = mode == CodeList::Mode::New || mode == CodeList::Mode::Edit;
    const bool searching = mode == CodeList::Mode::Search;
    paintBox(m_code, editing);
    paintBox(m_title, editing);
    m_bar->setEditing(editing || searching);
    // In Search the save button reads kSelect and confirms the search; in New or Edit it carries
    // the usual save caption.
    m_bar->saveButton()->setText(searching ? CodeList::kSelect : CommandBar::kSaveCaption);
    m_filterPanel->setVisible(searching);
    if (m_grid)
        m_grid->setEnabled(!editing);
    // Focus goes to the code box while editing, to the code filter while searching, and to the
    // grid otherwise.
    if (editing)
        m_code->setFocus();
    else if (searching)
        m_codeFilter->setFocus();
    else if (m_grid)
        m_grid->setFocus();
}

void ListScreen::showRow()
{
    m_code->setText(m_list->codeText());
    m_title->setText(m_list->titleText());
}

void ListScreen::showCount()
{
    if (!m_count)
        return;
    // A closed list counts as zero, shown as a plain 0; other counts go through Amount::format.
    const qint64 n = m_list->isOpen() ? m_list->rows().totalCount() : 0;
    m_count->setText(n == 0 ? QStringLiteral("0") : Amount::format(n));
}

void ListScreen::refreshGrid()
{
    if (m_grid)
        m_grid->refresh();
    // The boxes are refilled after the refresh so they show whatever row is current afterwards.
    showRow();
}

void ListScreen::report(const Status &status)
{
    if (!status.ok())
        m_ws.messages().error(status.message());
}

void ListScreen::newRow()
{
    // A refused beginNew is reported, but the boxes and bar are still repainted from the list's
    // mode as it stands afterwards.
    report(m_list->beginNew());
    showRow();
    paintMode();
}

void ListScreen::editRow()
{
    const Status st = m_list->beginEdit();
    // A row deleted elsewhere is recognised by its kGone message; the grid and count are refreshed
    // before the error is shown.
    if (st.message() == CodeList::kGone) {
        // Read again without the row another workstation deleted.
        refreshGrid();
        showCount();
    }
    report(st);
    showRow();
    paintMode();
}

void ListScreen::search()
{
    const Status st = m_list->beginSearch();
    // The grid refresh and repaint happen even when beginSearch fails, and the error is shown
    // last.
    refreshGrid();
    paintMode();
    report(st);
}

void ListScreen::save()
{
    const CodeList::Mode before = m_list->mode();
    // Save is reachable from the bar and from Enter in the title box; in Browse there is nothing
    // to store or confirm.
    if (before == CodeList::Mode::Browse)
        return;
    // On success the grid and count follow the stored rows, and the progress indicator starts if
    // the result asks for it. On failure the grid is refreshed only when the list is open and
    // either the row changed elsewhere or a reread was requested. The boxes are then refilled if
    // asked, the mode is repainted, and any notice is shown before any error.
    const CodeList::SaveResult r = m_list->save(m_code->text(), m_title->text());
    if (r.saved) {
        if (m_grid)
            m_grid->refresh();
        showCount();
        if (r.progress)
            m_progress->start();
    } else if (m_grid && m_list->isOpen() && (m_list->rows().changedElsewhere() || r.reread)) {
        m_grid->refresh(); // the row as another user stored it, or the list without the row deleted
        showCount();
    }
    if (r.reshow)
        showRow();
    paintMode();
    if (!r.notice.isEmpty())
        m_ws.messages().inform(r.notice);
    if (!r.error.isEmpty())
        m_ws.messages().error(r.error);
}

void ListScreen::cancel()
{
    // The list drops the pending row or search, and then the grid and boxes show the stored
    // current row again.
    m_list->cancel();
    refreshGrid();
    paintMode();
}

void ListScreen::removeRow()
{
    // Delete works only in Browse on an open list with a current row, and only after the user
    // answers yes. The grid and count are refreshed even when the removal fails.
    if (m_list->mode() != CodeList::Mode::Browse || !m_list->isOpen() || !m_list->rows().hasCurrent())
        return;
    if (!m_ws.messages().askYesNo(CodeList::kDeleteQuestion))
        return;
    const Status st = m_list->removeCurrent();
    refreshGrid();
    showCount();
    report(st);
}

void ListScreen::print()
{
    if (m_list->mode() != CodeList::Mode::Browse || !m_list->isOpen())
        return;
    ReportPages pages;
    // The list lays its report out into pages using m_book; a layout failure stops printing before
    // any preview is made.
    if (Status st = m_list->layoutReport(m_book, &pages); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    {
        // The preview lives in its own scope, so it is destroyed once it closes and before the
        // list is read again.
        ReportPreview preview(m_ws.messages(), this);
        if (Status st = preview.showPages(pages, ReportFonts::load()); !st.ok()) {
            m_ws.messages().failed(st);
            return;
        }
        m_previewRun(preview);
    }
    // The preview has closed: the profile and the rows are read again, in base order.
    report(m_list->reread());
    refreshGrid();
    showCount();
}

void ListScreen::leave()
{
    // The list is closed before the dialog is rejected, so run finds it closed afterwards; the
    // grid is then refreshed.
    m_list->close();
    if (m_grid)
        m_grid->refresh();
    QDialog::reject();
}

void ListScreen::reject()
{
    // Esc: cancel while the save bar shows, leave otherwise.
    if (m_list->mode() != CodeList::Mode::Browse)
        cancel();
    else
        leave();
}

void ListScreen::closeEvent(QCloseEvent *event)
{
    // The window's close button first cancels any pending edit or search, then leaves; accepting
    // the event lets the window close.
    m_list->cancel();
    leave();
    event->accept();
}

void ListScreen::criteriaChanged()
{
    // The criteria are always stored, but the grid is redrawn only in Search; failures to use the
    // text are reported after the redraw.
    const Status st = m_list->setCriteria(m_codeFilter->text(), m_titleFilter->text());
    if (m_list->mode() == CodeList::Mode::Search)
        refreshGrid();
    report(st);
}

void ListScreen::applyKeyboardRule()
{
    // The rule is applied only while the workstation is connected, and it is taken from the
    // workstation's organisation.
    if (m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
}

bool ListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse press on any watched line edit applies the keyboard rule again; the event is then
    // passed on and not consumed.
    if (event->type() == QEvent::MouseButtonPress && qobject_cast<QLineEdit *>(watched))
        applyKeyboardRule();
    return QDialog::eventFilter(watched, event);
}
