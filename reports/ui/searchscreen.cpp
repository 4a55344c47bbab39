/*
 * Runs the deposit search dialog. A panel of tick boxes each opens one input, a DataGrid shows the
 * search's rows, and buttons lead to printing, the deposit form, a new search and cancel. User
 * edits and tick changes are passed to m_search as criteria, and any fault is shown through
 * report. The m_showing flag marks changes the screen makes to its own inputs, so their signals
 * are not sent back as edits. run opens the search, builds the grid once, copies the stored
 * criteria into the inputs and only then runs the dialog through m_run.
 */
#include "searchscreen.h"

#include "companypick.h"
#include "datagrid.h"
#include "messages.h"
#include "recordsetmodel.h"
#include "reportfonts.h"
#include "reportpages.h"
#include "reportpreview.h"
#include "searchtexts.h"
#include "workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SearchTexts;

// The preview defaults to a modal exec() until another run is set.
SearchScreen::SearchScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent),
      m_ws(workstation),
      m_search(workstation),
      m_previewRun([](ReportPreview &preview) { preview.exec(); })
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    resize(kWidth, kHeight);
    // The first screenful shows at once; the other contracts arrive while the user types.
    m_search.setFirstRows(RowArrival::kFirstRows);

    auto *panel = new QGroupBox(kPrompt, this);
    auto *grid = new QGridLayout(panel);
    // Each check box goes in column 0 of its row; the inputs fill columns 1 to 3.
    auto tick = [&](const QString &caption, int row) {
        auto *box = new QCheckBox(caption, panel);
        grid->addWidget(box, row, 0);
        return box;
    };
    m_kindTick = tick(kKind, 0);
    m_contractTick = tick(kContract, 1);
    m_companyTick = tick(kCompany, 2);
    m_depositTick = tick(kDepositAmount, 3);
    m_refundTick = tick(kRefundAmount, 4);
    m_dateTick = tick(kDateFrom, 5);
    // The deposit and refund ticks are disabled and are not connected to ticked below, so their
    // inputs stay disabled and are painted by tick state only.
    m_depositTick->setEnabled(false);
    m_refundTick->setEnabled(false);

    m_kind = new QComboBox(panel);
    m_kind->setEditable(true);
    m_kind->addItems({kKindOwned, kKindCost});
    m_kind->setCurrentIndex(-1);
    grid->addWidget(m_kind, 0, 1, 1, 3);
    m_contract = new QLineEdit(panel);
    grid->addWidget(m_contract, 1, 1, 1, 3);
    m_company = new QLineEdit(panel);
    m_pick = new QPushButton(kPick, panel);
    m_pick->setFixedWidth(40);
    auto *companyRow = new QHBoxLayout;
    companyRow->addWidget(m_company, 1);
    companyRow->addWidget(m_pick);
    grid->addLayout(companyRow, 2, 1, 1, 3);
    m_depositAmount = new QLineEdit(panel);
    grid->addWidget(m_depositAmount, 3, 1, 1, 3);
    m_refundAmount = new QLineEdit(panel);
    grid->addWidget(m_refundAmount, 4, 1, 1, 3);
    m_from = new QLineEdit(panel);
    grid->addWidget(m_from, 5, 1);
    grid->addWidget(new QLabel(kDateTo, panel), 5, 2);
    m_to = new QLineEdit(panel);
    grid->addWidget(m_to, 5, 3);
    // These inputs start disabled; showCriteria enables them from the stored ticks.
    for (QLineEdit *box : {m_contract, m_company, m_depositAmount, m_refundAmount, m_from, m_to})
        box->setEnabled(false);
    m_pick->setEnabled(false);
    // The filter catches Enter in the date boxes and F1 in the company box.
    m_from->installEventFilter(this);
    m_to->installEventFilter(this);
    m_company->installEventFilter(this);

    m_print = new QPushButton(kPrint, this);
    m_showForm = new QPushButton(kShowForm, this);
    m_searchButton = new QPushButton(kSearch, this);
    m_cancel = new QPushButton(kCancel, this);
    // No button is auto-default, so Enter never clicks one; F9 runs a new search instead.
    for (QPushButton *b : {m_print, m_showForm, m_searchButton, m_cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_print, m_showForm, m_searchButton, m_cancel})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    // The slot stays empty until buildGrid adds the grid.
    m_gridSlot = new QVBoxLayout;
    layout->addLayout(m_gridSlot, 1);
    layout->addLayout(buttons);

    // Only these four ticks drive criteria.
    for (QCheckBox *box : {m_kindTick, m_contractTick, m_companyTick, m_dateTick})
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { ticked(box, on); });
    // The grid is refreshed even while m_showing is set; only the call to the search is skipped.
    connect(m_kind, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_showing)
            report(m_search.setKind(text));
        refreshGrid();
    });
    connect(m_contract, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            report(m_search.setContract(text));
        refreshGrid();
    });
    connect(m_company, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            report(m_search.setCompany(text));
        refreshGrid();
    });
    // Date edits are passed on without a refresh; a date takes effect when Enter completes it in
    // eventFilter.
    connect(m_from, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_search.setFromDate(text);
    });
    connect(m_to, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_showing)
            m_search.setToDate(text);
    });
    connect(m_pick, &QPushButton::clicked, this, &SearchScreen::pickCompany);
    connect(m_print, &QPushButton::clicked, this, &SearchScreen::print);
    connect(m_showForm, &QPushButton::clicked, this, &SearchScreen::showForm);
    connect(m_searchButton, &QPushButton::clicked, this, &SearchScreen::rebuild);
    connect(m_cancel, &QPushButton::clicked, this, &SearchScreen::reject);
    paintColours();
}

SearchScreen::~SearchScreen() = default;

QColor SearchScreen::openColour() const
{
    return Qt::white;
}

QColor SearchScreen::closedColour() const
{
    // Unticked inputs take the palette's button colour.
    return palette().color(QPalette::Button);
}

void SearchScreen::run()
{
    // If open fails, no grid is built and the dialog is never run.
    if (Status st = m_search.open(); !st.ok()) {
        m_ws.messages().error(st.message());
        return;
    }
    // The grid is built before showCriteria, so the refreshes set off by the inputs' signals
    // already reach it.
    buildGrid();
    showCriteria();
    refreshGrid();
    m_run(*this);
}

void SearchScreen::buildGrid()
{
    // The grid is built only once; later runs reuse the same grid and model.
    if (m_grid)
        return;
    using Column = RecordSetModel::Column;
    const Qt::Alignment centred = Qt::AlignCenter;
    // Each pair maps a stored field to a caption; the two amounts are centred and shown as
    // amounts.
    const QList<Column> columns{
        {QStringLiteral("noe_seporde"), kColKind},
        {QStringLiteral("gharardad"), kColContract},
        {QStringLiteral("t_gharardad"), kColDate},
        {QStringLiteral("onvan_sherkat"), kColCompany},
        {QStringLiteral("mablagh_seporde"), kColDeposit, centred, RecordSetModel::Display::Amount},
        {QStringLiteral("mablagh_esterdad"), kColRefund, centred, RecordSetModel::Display::Amount},
        {QStringLiteral("tozihat"), kColNotes},
    };
    m_model = new RecordSetModel(m_search.rows(), columns, this);
    m_grid = new DataGrid(*m_model, this);
    m_grid->setWholeRowSelection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &DataGrid::readFailed, this, [this](const QString &message) { m_ws.messages().error(message); });
    // Each entry is a sort choice for the grid: a caption paired with the field to order by.
    const QList<std::pair<QString, QString>> orders{
        {kByKind, QStringLiteral("noe_seporde")},         {kByContract, QStringLiteral("gharardad")},
        {kByDate, QStringLiteral("t_gharardad")},         {kByCompany, QStringLiteral("onvan_sherkat")},
        {kByDeposit, QStringLiteral("mablagh_seporde")},  {kByRefund, QStringLiteral("mablagh_esterdad")},
        {kById, QStringLiteral("ID")},
    };
    for (const auto &[caption, field] : orders)
        m_grid->addOrderItem(caption, field);
    m_gridSlot->addWidget(m_grid);
}

// Puts the criteria held into the inputs, without rebuilding on the way.
void SearchScreen::showCriteria()
{
    const SearchCriteria &c = m_search.criteria();
    // While set, the signals of the setChecked and setText calls do not reach the search, and
    // ticked returns right after repainting. That is why the enabled states are set here by hand.
    m_showing = true;
    m_kindTick->setChecked(c.kindTicked);
    m_contractTick->setChecked(c.contractTicked);
    m_companyTick->setChecked(c.companyTicked);
    m_dateTick->setChecked(c.dateTicked);
    m_kind->setEditText(c.kind);
    m_contract->setText(c.contract);
    m_company->setText(c.company);
    m_from->setText(c.fromDate);
    m_to->setText(c.toDate);
    m_contract->setEnabled(c.contractTicked);
    m_company->setEnabled(c.companyTicked);
    m_pick->setEnabled(c.companyTicked);
    m_from->setEnabled(c.dateTicked);
    m_to->setEnabled(c.dateTicked);
    m_showing = false;
    // The colours are repainted once the ticks hold their final states.
    paintColours();
}

// The inputs follow their ticks at once: white while ticked, button-grey
// while not. Repainted at every tick change instead of on a timer.
void SearchScreen::paintColours()
{
    // Each tick is paired with the inputs it colours; the date tick colours both date boxes.
    const QList<std::pair<QCheckBox *, QList<QWidget *>>> inputs{
        {m_kindTick, {m_kind}},
        {m_contractTick, {m_contract}},
        {m_companyTick, {m_company}},
        {m_depositTick, {m_depositAmount}},
        {m_refundTick, {m_refundAmount}},
        {m_dateTick, {m_from, m_to}},
    };
    for (const auto &[tick, widgets] : inputs) {
        for (QWidget *w : widgets) {
            QPalette p = w->palette();
            const QColor c = tick->isChecked() ? openColour() : closedColour();
            p.setColor(QPalette::Base, c);
            // The disabled Base colour is set as well, so a disabled input shows the same colour
            // as an enabled one.
            p.setColor(QPalette::Disabled, QPalette::Base, c);
            w->setPalette(p);
        }
    }
}

void SearchScreen::ticked(QCheckBox *box, bool on)
{
    // Repainting happens even for changes the screen makes itself.
    paintColours();
    if (m_showing)
        return;
    m_showing = true; // the emptied inputs must not rebuild one by one
    if (box == m_kindTick) {
        // Unticking empties the input first, and the criterion is then switched off in the search.
        if (!on)
            m_kind->setEditText(QString());
        m_kind->setEnabled(on);
        report(m_search.setKindTicked(on));
    } else if (box == m_contractTick) {
        if (!on)
            m_contract->clear();
        m_contract->setEnabled(on);
        report(m_search.setContractTicked(on));
    } else if (box == m_companyTick) {
        if (!on)
            m_company->clear();
        m_company->setEnabled(on);
        m_pick->setEnabled(on);
        // Ticking the company applies the keyboard rule stored in the organisation's "system"
        // value.
        if (on)
            m_keyboard.apply(m_ws.organisation().value(QStringLiteral("system")).toString());
        report(m_search.setCompanyTicked(on));
    } else if (box == m_dateTick) {
        if (!on) {
            m_from->clear();
            m_to->clear();
        }
        m_from->setEnabled(on);
        m_to->setEnabled(on);
        report(m_search.setDateTicked(on));
    }
    m_showing = false;
    // Focus goes to the input just opened; for the date tick that is the from box.
    if (on) {
        QWidget *input = box == m_kindTick ? static_cast<QWidget *>(m_kind)
                         : box == m_contractTick ? m_contract
                         : box == m_companyTick ? m_company
                                                : m_from;
        input->setFocus();
    }
    // After all the changes, one refresh replaces the per-input refreshes.
    refreshGrid();
}

void SearchScreen::report(const Status &status)
{
    // An ok status shows nothing.
    if (!status.ok())
        m_ws.messages().error(status.message());
}

void SearchScreen::refreshGrid()
{
    // Nothing to refresh before buildGrid has run.
    if (m_grid)
        m_grid->refresh();
}

void SearchScreen::rebuild()
{
    report(m_search.rebuild());
    refreshGrid();
}

void SearchScreen::pickCompany()
{
    // Does nothing without a picker or while the company tick is off.
    if (!m_companyPick || !m_companyTick->isChecked())
        return;
    if (const auto choice = m_companyPick->pick(CompanyPick::Caller::DepositSearch))
        m_company->setText(choice->name); // rebuilds through textChanged
}

void SearchScreen::print()
{
    ReportPages pages;
    // A layout fault is shown and ends the print; the grid is refreshed on both paths.
    if (Status st = m_search.layout(m_book, &pages); !st.ok()) {
        m_ws.messages().error(st.message());
        refreshGrid();
        return;
    }
    refreshGrid();
    ReportPreview preview(m_ws.messages(), this);
    // The preview is local, so m_previewRun has to be done with it before print returns.
    if (Status st = preview.showPages(pages, ReportFonts::load()); !st.ok()) {
        m_ws.messages().failed(st);
        return;
    }
    m_previewRun(preview);
}

void SearchScreen::showForm()
{
    if (!m_search.mayOpenDeposit()) {
        m_ws.messages().inform(kRefused);
        return;
    }
    // The id is read before reject closes the search, and the signal is sent only after the dialog
    // is closed.
    const int id = m_search.currentId();
    reject();
    Q_EMIT openDepositRequested(id);
}

void SearchScreen::reject()
{
    m_search.close();
    refreshGrid(); // the grid lets go of the closed rows
    QDialog::reject();
}

void SearchScreen::keyPressEvent(QKeyEvent *event)
{
    // F9 does the same as the search button.
    if (event->key() == Qt::Key_F9) {
        rebuild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool SearchScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // F1 in the company box opens the picker and consumes the key.
    if (watched == m_company && key == Qt::Key_F1) {
        pickCompany();
        return true;
    }
    if ((watched == m_from || watched == m_to) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const bool from = watched == m_from;
        // Enter asks the search to complete the date it came from. Both dates are then written
        // back under m_showing, because completion may change either of them. Focus moves from the
        // from box to the to box, and the key is consumed.
        const Status st = from ? m_search.completeFromDate() : m_search.completeToDate();
        m_showing = true;
        m_from->setText(m_search.criteria().fromDate);
        m_to->setText(m_search.criteria().toDate);
        m_showing = false;
        report(st);
        if (from)
            m_to->setFocus();
        refreshGrid();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
