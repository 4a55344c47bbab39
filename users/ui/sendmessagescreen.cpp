/*
 * Builds the send-message dialog around a MessageDraft: sender, date and time, the text, a grid of
 * sessions to pick the recipient from, a gauge, and send or back. Each non-spontaneous showing
 * closes the last draft, clears the form and opens a new draft, replying to the sender set by
 * showReplyTo if there is one. Send stores the text in the draft and sends it; both send and back
 * close the draft.
 */
#include "sendmessagescreen.h"

#include "datagrid.h"
#include "messages.h"
#include "sessionmodel.h"
#include "shell.h"
#include "workstation.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

SendMessageScreen::SendMessageScreen(Workstation &workstation, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_ws(workstation), m_draft(workstation)
{
    setWindowTitle(MessageDraft::kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    m_sender = valueLabel();
    m_sender->setObjectName(QStringLiteral("sender"));
    m_date = valueLabel();
    m_date->setObjectName(QStringLiteral("date"));
    m_time = valueLabel();
    m_time->setObjectName(QStringLiteral("time"));
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(MessageDraft::kSenderLabel, this));
    header->addWidget(m_sender, 1);
    header->addWidget(new QLabel(MessageDraft::kDateLabel, this));
    header->addWidget(m_date);
    header->addWidget(new QLabel(MessageDraft::kTimeLabel, this));
    header->addWidget(m_time);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("messageText"));
    // The field caps the text at the draft's limit, so typing stops there.
    m_text->setMaxLength(MessageDraft::kMaxText);
    // Mouse presses on the text are watched for the keyboard rule in eventFilter.
    m_text->installEventFilter(this);
    auto *text = new QFormLayout;
    text->addRow(MessageDraft::kTextLabel, m_text);

    m_gridPlace = new QWidget(this);
    new QVBoxLayout(m_gridPlace);
    m_gridPlace->layout()->setContentsMargins(0, 0, 0, 0);

    m_recipient = valueLabel();
    m_recipient->setObjectName(QStringLiteral("recipient"));
    auto *recipient = new QHBoxLayout;
    recipient->addWidget(new QLabel(MessageDraft::kRecipientLabel, this));
    recipient->addWidget(m_recipient, 1);

    m_gauge = new QProgressBar(this);
    m_gauge->setRange(0, 100);
    m_send = new QPushButton(MessageDraft::kSendButton, this);
    m_send->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, &SendMessageScreen::send);
    m_back = new QPushButton(MessageDraft::kBackButton, this);
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &SendMessageScreen::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_send);
    buttons->addWidget(m_back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(text);
    layout->addWidget(m_gridPlace, 1);
    layout->addLayout(recipient);
    layout->addWidget(m_gauge);
    layout->addLayout(buttons);
    resize(560, 400);
}

QLabel *SendMessageScreen::valueLabel()
{
    auto *label = new QLabel(this);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

void SendMessageScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // The previous draft is closed before the next one opens, and the gauge and the text start
    // empty.
    m_draft.close();
    m_gauge->setValue(0);
    m_text->clear();
    // std::exchange hands the pending reply-to sender to the draft and clears it, so a later plain
    // showing opens with none.
    const Status st = m_draft.open(std::exchange(m_replyTo, QString()));
    if (st.ok() && !m_grid) {
        m_model = new SessionModel(m_draft.sessions(), this);
        m_grid = new DataGrid(*m_model, m_gridPlace);
        m_model->setParent(m_grid); // goes after the grid that shows it
        m_grid->setObjectName(QStringLiteral("sessionsGrid"));
        m_grid->setWholeRowSelection(true);
        m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        m_gridPlace->layout()->addWidget(m_grid);
        // Each row change updates the recipient label from the draft.
        connect(m_grid, &DataGrid::rowChanged, this, &SendMessageScreen::showRecipient);
    }
    m_sender->setText(m_draft.sender());
    m_date->setText(m_draft.date());
    m_time->setText(Shell::longTime(m_draft.time().time()));
    if (m_grid)
        m_grid->refresh();
    // Called here too, because otherwise the label is set only on a row change.
    showRecipient();
    m_text->setFocus();
    if (!st.ok())
        m_ws.messages().error(st.message());
}

bool SendMessageScreen::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the text, while connected, applies the organisation's keyboard rule; the event
    // still goes on to the base filter.
    if (watched == m_text && event->type() == QEvent::MouseButtonPress && m_ws.isConnected())
        m_keyboard.apply(m_ws.organisation().keyboardRule());
    return QDialog::eventFilter(watched, event);
}

void SendMessageScreen::showRecipient()
{
    m_recipient->setText(m_draft.recipient());
}

void SendMessageScreen::showReplyTo(const QString &sender)
{
    // show() on a screen that is already visible sends no show event, so the sender then waits for
    // the next showing.
    m_replyTo = sender;
    show();
}

void SendMessageScreen::send()
{
    // The gauge goes full before sending and back to zero when setText or send fails.
    m_gauge->setValue(100);
    Status st = m_draft.setText(m_text->text());
    if (st.ok())
        st = m_draft.send();
    if (!st.ok()) {
        m_gauge->setValue(0);
        m_ws.messages().error(st.message());
        return;
    }
    // Only after a successful send is the draft closed and the dialog accepted; on failure the
    // dialog stays open with the text.
    m_draft.close();
    if (m_grid)
        m_grid->refresh();
    QDialog::accept();
}

void SendMessageScreen::reject()
{
    m_draft.close();
    if (m_grid)
        m_grid->refresh();
    QDialog::reject();
}
