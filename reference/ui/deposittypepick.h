#pragma once

#include "pickchoice.h"
#include "pickdialog.h"

// Looks up a deposit type (table noe_seporde, table order). The main menu
// opens it without a caller; it then delivers nothing.
class DepositTypePick final : public PickDialog
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("نوع سپرده");
    static inline const QString kCodeColumn = QStringLiteral("کد");
    static inline const QString kTitleColumn = QStringLiteral("نوع سپرده");
    static inline const QString kCodeFilter = QStringLiteral("کد");
    static inline const QString kTitleFilter = QStringLiteral("نوع سپرده");

    enum class Caller {
        MainMenu, // a look-up view: the choice is not used
    };

    explicit DepositTypePick(Workstation &workstation, QWidget *parent = nullptr);

    // nullopt: cancelled. Empty values: accepted while no row was visible.
    std::optional<DepositTypeChoice> pick(Caller caller = Caller::MainMenu);
};
