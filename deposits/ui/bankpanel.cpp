/*
 * Builds the bank panel: an account line edit, an editable bank box filled from
 * LinesTexts::kBanks, and two buttons. The sheet button emits sheetRequested, the cancel button
 * only hides the panel, and the account box emits accountTouched on a mouse press (through
 * eventFilter) or on typing.
 */
#include "bankpanel.h"

#include "linestexts.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

BankPanel::BankPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("bankPanel"));
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The #bankPanel selector matches only this frame's object name, so the child boxes keep their
    // own backgrounds.
    setStyleSheet(QStringLiteral("#bankPanel { background: #cadff7; }"));

    m_account = new QLineEdit(this);
    m_account->setObjectName(QStringLiteral("account"));
    m_account->installEventFilter(this);
    m_bank = new QComboBox(this);
    m_bank->setObjectName(QStringLiteral("bank"));
    m_bank->setEditable(true);
    // A typed bank is not added to the list, and index -1 starts the box empty.
    m_bank->setInsertPolicy(QComboBox::NoInsert);
    m_bank->addItems(LinesTexts::kBanks);
    m_bank->setCurrentIndex(-1);
    m_sheet = new QPushButton(LinesTexts::kSheetButton, this);
    m_sheet->setObjectName(QStringLiteral("sheet"));
    // Not auto-default, so Enter in the panel's boxes does not press these buttons inside the
    // dialog.
    m_sheet->setAutoDefault(false);
    m_cancel = new QPushButton(LinesTexts::kPanelCancel, this);
    m_cancel->setObjectName(QStringLiteral("panelCancel"));
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(LinesTexts::kAccountCaption, this), 0, 0);
    grid->addWidget(m_account, 0, 1);
    grid->addWidget(new QLabel(LinesTexts::kBankCaption, this), 1, 0);
    grid->addWidget(m_bank, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sheet);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(m_sheet, &QPushButton::clicked, this, &BankPanel::sheetRequested);
    // Hiding keeps the typed account and bank in the boxes.
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_account, &QLineEdit::textEdited, this, &BankPanel::accountTouched);
}

QString BankPanel::account() const
{
    return m_account->text();
}

QString BankPanel::bank() const
{
    // For the editable box this is the typed text, even when it is not in the bank list.
    return m_bank->currentText();
}

void BankPanel::setValues(const QString &account, const QString &bank)
{
    m_account->setText(account);
    // setEditText, so a stored bank that is not in the list still shows.
    m_bank->setEditText(bank);
}

bool BankPanel::eventFilter(QObject *watched, QEvent *event)
{
    // textEdited covers typing only; a mouse press is caught here, and the event is still passed
    // on.
    if (watched == m_account && event->type() == QEvent::MouseButtonPress)
        Q_EMIT accountTouched();
    return QFrame::eventFilter(watched, event);
}
