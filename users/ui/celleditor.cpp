/*
 * Remembers the editor it last created, so that commitOpen can commit and close it from outside;
 * destroyEditor forgets it.
 */
#include "celleditor.h"

QWidget *CellEditor::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    m_editor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_editor;
}

void CellEditor::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void CellEditor::commitOpen()
{
    if (!m_editor)
        return;
    QWidget *editor = m_editor;
    // Cleared before emitting, so a repeated call during the emits finds nothing open.
    m_editor = nullptr;
    Q_EMIT commitData(editor);
    Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
}
