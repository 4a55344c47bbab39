/*
 * Builds a fixed-size, application-modal about box with a version label, a framed panel of
 * bulleted lines, an empty credits area and an exit button. It is centred on the primary screen
 * when shown by the program, and a mouse press anywhere on it, on the box or on any child but the
 * button, accepts it.
 */
#include "aboutbox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kTitleStyle = QStringLiteral("color: maroon; font-weight: bold; font-size: 19px;");
constexpr int kBullet = 10;

QPixmap bulletPicture()
{
    // A 10 by 10 transparent picture holding an antialiased circle of diameter 8, inset by one
    // pixel.
    QPixmap picture(kBullet, kBullet);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(128, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, kBullet - 2, kBullet - 2);
    return picture;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(kCaption);
    setLayoutDirection(Qt::RightToLeft);
    setWindowModality(Qt::ApplicationModal);

    auto *version = new QLabel(kVersion, this);
    version->setObjectName(QStringLiteral("version"));

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("aboutPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    auto *title = new QLabel(kTitle, panel);
    title->setObjectName(QStringLiteral("title"));
    title->setStyleSheet(kTitleStyle);
    title->setAlignment(Qt::AlignCenter);
    auto *lines = new QVBoxLayout(panel);
    lines->addWidget(title);
    lines->addWidget(bulletLine(kNetwork, panel));
    lines->addWidget(bulletLine(kDatabase, panel));

    // Left free for the office's credits and contact lines.
    auto *credits = new QFrame(this);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setMinimumHeight(60);

    m_exit = new QPushButton(kExit, this);
    m_exit->setDefault(true);
    connect(m_exit, &QPushButton::clicked, this, &AboutBox::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(version);
    layout->addWidget(panel);
    // Stretch 1 gives the credits frame all the spare height of the fixed box.
    layout->addWidget(credits, 1);
    layout->addWidget(m_exit, 0, Qt::AlignCenter);
    // 360 by 260, so the centring in showEvent always works with the same size.
    setFixedSize(360, 260);

    // A click on any part of the box closes it.
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child != m_exit)
            child->installEventFilter(this);
    }
}

QWidget *AboutBox::bulletLine(const QString &text, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto *bullet = new QLabel(line);
    bullet->setPixmap(bulletPicture());
    row->addWidget(bullet);
    row->addWidget(new QLabel(text, line), 1);
    return line;
}

void AboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows from the window system, such as a restore, keep the box where it is; only shows made
    // by the program re-centre it.
    if (event->spontaneous())
        return;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_exit->setFocus();
}

void AboutBox::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    accept();
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The press is swallowed so the child never handles it, and only while the box is visible; all
    // other events go on as usual.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
