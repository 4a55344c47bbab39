/*
 * Builds two button rows in one stacked widget, and setEditing switches the page shown. Each row
 * ends in a stretch, and addButton inserts before it, so buttons pack from the start side (the
 * right, in right-to-left) in the order they were added. Save and cancel are made in the
 * constructor; browse buttons come later through addBrowseButton. Each shortcut belongs to its
 * button, so only the page shown answers its keys.
 */
#include "commandbar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

namespace {

// One sheet set on the bar styles every button under it, using the class's colour constants.
QString buttonStyle()
{
    const QColor normal = CommandBar::kButtonColour;
    const QColor hover = CommandBar::kHoverColour;
    return QStringLiteral("QPushButton { background-color: %1; border: 1px solid #7f9db9; border-radius: 2px;"
                          " padding: 4px 12px; color: black; }"
                          " QPushButton:hover { background-color: %2; }"
                          " QPushButton:disabled { color: gray; }")
        .arg(normal.name(), hover.name());
}

QWidget *makeBar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The stretch stays the last item: addButton inserts at count() - 1.
    row->addStretch(1);
    return bar;
}

} // namespace

CommandBar::CommandBar(QWidget *parent)
    : QWidget(parent), m_stack(new QStackedWidget), m_browse(makeBar()), m_save(makeBar())
{
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(buttonStyle());
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);
    m_stack->addWidget(m_browse);
    m_stack->addWidget(m_save);

    m_saveButton = addButton(m_save, kSaveCaption, QKeySequence(Qt::Key_F2), [this] { Q_EMIT saveRequested(); });
    m_cancelButton =
        addButton(m_save, kCancelCaption, QKeySequence(Qt::Key_Escape), [this] { Q_EMIT cancelRequested(); });
    m_stack->setCurrentWidget(m_browse);
}

QPushButton *CommandBar::addBrowseButton(const QString &caption, const QKeySequence &key,
                                         std::function<void()> callback)
{
    return addButton(m_browse, caption, key, std::move(callback));
}

QPushButton *CommandBar::addButton(QWidget *bar, const QString &caption, const QKeySequence &key,
                                   std::function<void()> callback)
{
    auto *button = new QPushButton(caption);
    // The buttons never take the keyboard focus, so it stays in the screen's boxes.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    // Every bar comes from makeBar, which always gives it a QHBoxLayout, so the cast holds.
    auto *row = static_cast<QHBoxLayout *>(bar->layout());
    row->insertWidget(row->count() - 1, button);
    // An empty std::function is skipped rather than called, since calling one throws.
    connect(button, &QPushButton::clicked, this, [callback] {
        if (callback)
            callback();
    });
    // An empty key makes a button without a shortcut.
    if (!key.isEmpty()) {
        // Owned by the button: Qt only matches a window shortcut whose owner is
        // visible and enabled, so the hidden bar's keys are dead.
        auto *shortcut = new QShortcut(key, button);
        shortcut->setContext(Qt::WindowShortcut);
        // The key goes through click(), so it runs the same path as a mouse click, and a disabled
        // button ignores it.
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    }
    return button;
}

void CommandBar::setEditing(bool editing)
{
    m_stack->setCurrentWidget(editing ? m_save : m_browse);
}

bool CommandBar::isEditing() const
{
    return m_stack->currentWidget() == m_save;
}
