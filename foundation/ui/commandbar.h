#pragma once

#include <QColor>
#include <QKeySequence>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;

// The command bars of an editing screen: the browse bar (new, edit, delete,
// search, print, exit, ...) and the save bar (" F2 ثبت ", " Esc انصراف")
// share one place; setEditing() shows one or the other. A button's key is a
// shortcut of the whole window, live only while its bar is shown, so Esc
// exits in browse mode and cancels in edit mode.
class CommandBar : public QWidget
{
    Q_OBJECT
public:
    static inline const QString kSaveCaption = QStringLiteral(" F2 ثبت ");
    static inline const QString kCancelCaption = QStringLiteral(" Esc انصراف");
    static inline const QColor kButtonColour{202, 223, 247};
    static inline const QColor kHoverColour{255, 255, 140};

    explicit CommandBar(QWidget *parent = nullptr);

    // Adds a button to the browse bar, after the ones already there.
    QPushButton *addBrowseButton(const QString &caption, const QKeySequence &key, std::function<void()> callback);

    void setEditing(bool editing);
    bool isEditing() const;

    QWidget *browseBar() const { return m_browse; }
    QWidget *saveBar() const { return m_save; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    void saveRequested();
    void cancelRequested();

private:
    QPushButton *addButton(QWidget *bar, const QString &caption, const QKeySequence &key,
                           std::function<void()> callback);

    QStackedWidget *m_stack;
    QWidget *m_browse;
    QWidget *m_save;
    QPushButton *m_saveButton;
    QPushButton *m_cancelButton;
};
