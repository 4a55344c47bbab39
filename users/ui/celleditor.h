#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

// The editor of a grid cell that can be committed from outside: a command
// key pressed while a cell is being typed stores what was typed first.
class CellEditor : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    // Hands the text of the open editor, if any, to the model and closes it.
    void commitOpen();

private:
    mutable QPointer<QWidget> m_editor;
};
