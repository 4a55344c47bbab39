#pragma once

#include "depositversion.h"

#include <QDialog>

class QPushButton;

// What the system is and its version. Fixed size, centred on the desktop,
// no title-bar buttons; closes on "خروج", Enter, or a click anywhere on it.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("درباره نرم افزار راوو");
    // Major and minor of the project's version (CMakeLists.txt).
    static inline const QString kVersion = QStringLiteral("Version " DEPOSIT_VERSION_SHORT);
    static inline const QString kTitle = QStringLiteral("سیستم مکانیزه سپرده");
    static inline const QString kNetwork = QStringLiteral("تحت شبکه");
    static inline const QString kDatabase = QStringLiteral("بانک اطلاعاتي : SQL Server");
    static inline const QString kExit = QStringLiteral("خروج");

    explicit AboutBox(QWidget *parent = nullptr);

    QPushButton *exitButton() const { return m_exit; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *bulletLine(const QString &text, QWidget *parent);

    QPushButton *m_exit;
};
