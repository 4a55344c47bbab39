#pragma once

#include "pickchoice.h"
#include "pickdialog.h"

#include <functional>

// Chooses a company (table sherkat, by code). "ركورد جديد" opens the
// companies list, then shows the table again with the filter in force.
class CompanyPick final : public PickDialog
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("نام گيرنده");
    static inline const QString kCodeColumn = QStringLiteral("كد");
    static inline const QString kNameColumn = QStringLiteral("نام شرکت / شخص");
    static inline const QString kCodeFilter = QStringLiteral("كد ");
    static inline const QString kNameFilter = QStringLiteral("نام گيرنده");
    static inline const QString kNewRecord = QStringLiteral("ركورد جديد");

    // Who opened the dialog; each takes the choice into its own boxes.
    enum class Caller {
        DepositRegister = 1, // name and code into the current deposit
        DepositSearch = 2,   // name into the search's company box; no new record from here
        CompanyStatus = 3,   // name into the company status box
    };

    explicit CompanyPick(Workstation &workstation, QWidget *parent = nullptr);

    // Runs the dialog for `caller`. nullopt: cancelled, deliver nothing.
    // A choice with empty values: accepted while no row was visible.
    std::optional<CompanyChoice> pick(Caller caller);

    // What "ركورد جديد" opens: the companies list, run modally.
    void setNewRecordHandler(std::function<void()> handler) { m_newRecord = std::move(handler); }
    QPushButton *newRecordButton() const { return m_newButton; }
    // The caller of the running pick; nullopt at rest.
    std::optional<Caller> caller() const { return m_caller; }

private:
    void newRecord();

    QPushButton *m_newButton;
    std::function<void()> m_newRecord;
    std::optional<Caller> m_caller;
};
