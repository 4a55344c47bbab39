#include "newmessagebox.h"

#include "shell.h"
#include "storedtext.h"

#include <QApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

NewMessageBox::NewMessageBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setModal(false);

    m_sender = valueLabel(QStringLiteral("sender"));
    m_date = valueLabel(QStringLiteral("date"));
    m_time = valueLabel(QStringLiteral("time"));
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(kFromLabel, this));
    header->addWidget(m_sender);
    header->addWidget(new QLabel(kDateLabel, this));
    header->addWidget(m_date);
    header->addWidget(new QLabel(kTimeLabel, this));
    header->addWidget(m_time);
    header->addWidget(new QLabel(kSentLabel, this));
    header->addStretch(1);

    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setReadOnly(true);
    auto *text = new QFormLayout;
    text->addRow(kTextLabel, m_text);

    // No default button: Enter (typed for the screen the box came over)
    // answers nothing; a click, or Space on a button, does.
    m_reply = new QPushButton(kReply, this);
    m_reply->setAutoDefault(false);
    connect(m_reply, &QPushButton::clicked, this, &NewMessageBox::reply);
    m_backButton = new QPushButton(kBack, this);
    m_backButton->setAutoDefault(false);
    connect(m_backButton, &QPushButton::clicked, this, &NewMessageBox::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_reply);
    buttons->addWidget(m_backButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(text);
    layout->addLayout(buttons);
    resize(480, 150);
}

QLabel *NewMessageBox::valueLabel(const QString &name)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

void NewMessageBox::showMessage(const MessagePoll::Message &message)
{
    m_message = message;
    m_sender->setText(message.sender);
    m_date->setText(message.date);
    m_time->setText(message.time.isValid() ? Shell::longTime(message.time.time()) : QString());
    m_text->setText(StoredText::visible(message.text)); // as stored, nothing hidden in it
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Over a screen that holds the keyboard and the mouse (a modal one, as
    // the network users' list), the box takes them over until it closes,
    // so that it is seen and answered there, not left behind it.
    if (!isVisible())
        setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
    show();
    raise();
    activateWindow();
    // The keys typed on meanwhile go to the read-only text, where they change nothing.
    m_text->setFocus();
}

QString NewMessageBox::senderText() const
{
    return m_sender->text();
}

QString NewMessageBox::dateText() const
{
    return m_date->text();
}

QString NewMessageBox::timeText() const
{
    return m_time->text();
}

QString NewMessageBox::messageText() const
{
    return m_text->text();
}

void NewMessageBox::reply()
{
    QDialog::accept();
    Q_EMIT replyRequested();
}
