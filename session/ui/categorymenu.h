#pragma once

#include <QList>
#include <QScrollArea>

class QPushButton;
class QToolButton;
class QVBoxLayout;

// The category menu of the main window: an accordion of command groups.
// Opening a group closes every other one, so at most one is open; all may
// be closed.
class CategoryMenu : public QScrollArea
{
    Q_OBJECT
public:
    explicit CategoryMenu(QWidget *parent = nullptr);

    int addCategory(const QString &caption);
    QPushButton *addCommand(int category, const QString &caption);

    int categoryCount() const { return int(m_groups.size()); }
    QToolButton *header(int category) const { return m_groups.at(category).header; }
    bool isOpen(int category) const;
    // The open group, or -1.
    int openCategory() const;

    void open(int category);
    void collapseAll();

    // As wide as its widest header or command needs (those of closed groups
    // too, so that opening one never moves the menu), and never narrower
    // than the minimum width set.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Group
    {
        QToolButton *header;
        QWidget *body;
        QVBoxLayout *items;
    };
    void toggle(int category);
    int neededWidth() const;

    QWidget *m_content;
    QVBoxLayout *m_layout;
    QList<Group> m_groups;
};
