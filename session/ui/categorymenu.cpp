/*
 * Builds an accordion inside a scroll area: each category is a checkable header button followed by
 * a body widget whose vertical layout holds that category's command buttons. addCategory and
 * addCommand fill m_groups and the content layout, which keeps a trailing stretch so the groups
 * stay packed at the top. Visibility changes only in open, which shows the chosen body, hides
 * every other one and sets each header's checked state to match; toggle, collapseAll and header
 * clicks all go through it. neededWidth measures every header and command, open or closed, so the
 * size hints do not change as groups open.
 */
#include "categorymenu.h"

#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CategoryMenu::CategoryMenu(QWidget *parent) : QScrollArea(parent)
{
    // Taller than the window (a small screen, a long group): scrolled up and down, never sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed horizontal policy makes layouts give the menu exactly the width of sizeHint, while
    // its height follows the surrounding layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // The content widget follows the viewport's width and grows to its own height, so only
    // vertical scrolling is needed.
    setWidgetResizable(true);
    setFrameShape(QFrame::StyledPanel);

    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(2);
    // The stretch is the layout's last item, and addCategory inserts before it, so spare height
    // collects below the groups.
    m_layout->addStretch(1);
    setWidget(m_content);
}

int CategoryMenu::addCategory(const QString &caption)
{
    // The index is the count before appending, so the first category is 0 and each index matches
    // its position in m_groups; the click lambda captures it by value.
    const int index = int(m_groups.size());
    auto *header = new QToolButton(m_content);
    header->setText(caption);
    header->setCheckable(true);
    header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setMinimumHeight(30);
    header->setStyleSheet(QStringLiteral("font-weight: bold;"));
    header->setObjectName(QStringLiteral("category%1").arg(index));

    auto *body = new QWidget(m_content);
    auto *items = new QVBoxLayout(body);
    items->setContentsMargins(8, 2, 8, 6);
    items->setSpacing(2);
    // Bodies start closed; only open() shows one.
    body->hide();

    // Keep the stretch last.
    const int at = m_layout->count() - 1;
    // With one group present the layout holds header, body and stretch (count 3), so at is 2; the
    // new pair goes to 2 and 3, and the stretch moves to 4.
    m_layout->insertWidget(at, header);
    m_layout->insertWidget(at + 1, body);

    connect(header, &QToolButton::clicked, this, [this, index] { toggle(index); });
    m_groups.append({header, body, items});
    return index;
}

QPushButton *CategoryMenu::addCommand(int category, const QString &caption)
{
    // category must be an index returned by addCategory.
    const Group &group = m_groups.at(category);
    auto *button = new QPushButton(caption, group.body);
    // This property is what the QPushButton[command="true"] selector in the main window's style
    // sheet matches.
    button->setProperty("command", true);
    button->setMinimumHeight(28);
    group.items->addWidget(button);
    return button;
}

int CategoryMenu::neededWidth() const
{
    const QMargins outer = m_layout->contentsMargins();
    int widest = 0;
    for (const Group &group : m_groups) {
        // Polishing first applies style sheets, such as the bold header font, so widgets that have
        // never been shown still report their real size hint.
        group.header->ensurePolished();
        widest = std::max(widest, group.header->sizeHint().width());
        const QMargins inner = group.items->contentsMargins();
        // findChildren also finds the buttons of closed groups and buttons hidden with
        // setVisible(false), so they all count toward the width.
        for (QPushButton *button : group.body->findChildren<QPushButton *>()) {
            button->ensurePolished();
            widest = std::max(widest, button->sizeHint().width() + inner.left() + inner.right());
        }
    }
    // Room for the scroll bar is always reserved, whether or not the bar is showing. Example:
    // widest 180, margins 2 and 2, frame 1 and a 15-pixel bar give 180 + 4 + 2 + 15 = 201.
    return widest + outer.left() + outer.right() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QSize CategoryMenu::sizeHint() const
{
    // Only the width is replaced; the height comes from QScrollArea.
    return {std::max(minimumWidth(), neededWidth()), QScrollArea::sizeHint().height()};
}

QSize CategoryMenu::minimumSizeHint() const
{
    return {std::max(minimumWidth(), neededWidth()), QScrollArea::minimumSizeHint().height()};
}

bool CategoryMenu::isOpen(int category) const
{
    // isHidden reflects the explicit hide, so this answers for the last open() call even while the
    // whole menu is off screen.
    return !m_groups.at(category).body->isHidden();
}

int CategoryMenu::openCategory() const
{
    // open() keeps at most one body shown, so the first match is the only one.
    for (int i = 0; i < m_groups.size(); ++i) {
        if (isOpen(i))
            return i;
    }
    return -1;
}

void CategoryMenu::open(int category)
{
    // An index outside 0..size-1, such as -1, matches no group, so every body closes and every
    // header is unchecked.
    for (int i = 0; i < m_groups.size(); ++i) {
        const bool mine = i == category;
        m_groups[i].body->setVisible(mine);
        m_groups[i].header->setChecked(mine);
    }
}

void CategoryMenu::collapseAll()
{
    open(-1);
}

void CategoryMenu::toggle(int category)
{
    open(isOpen(category) ? -1 : category);
}
