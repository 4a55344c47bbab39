#pragma once

#include <QFrame>

class QComboBox;
class QLineEdit;
class QPushButton;

// The bank panel of the lines screen: the account and bank of the current
// line, "گزارش" to print the refund sheet and " انصراف" to hide the panel.
class BankPanel : public QFrame
{
    Q_OBJECT
public:
    explicit BankPanel(QWidget *parent = nullptr);

    QString account() const;
    QString bank() const;
    // Puts the current line's account and bank into the boxes.
    void setValues(const QString &account, const QString &bank);

    QLineEdit *accountBox() const { return m_account; }
    QComboBox *bankBox() const { return m_bank; }
    QPushButton *sheetButton() const { return m_sheet; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void sheetRequested();
    // The account box was clicked or changed (the keyboard rule).
    void accountTouched();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_account;
    QComboBox *m_bank;
    QPushButton *m_sheet;
    QPushButton *m_cancel;
};
