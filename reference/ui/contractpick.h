#pragma once

#include "pickchoice.h"
#include "pickdialog.h"

// Chooses a contract (table seporde, table order).
class ContractPick final : public PickDialog
{
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("قرارداد");
    static inline const QString kContractColumn = QStringLiteral("قرارداد");
    static inline const QString kCompanyColumn = QStringLiteral("نام شرکت / شخص");
    static inline const QString kContractFilter = QStringLiteral("قرارداد");
    static inline const QString kCompanyFilter = QStringLiteral("نام شرکت / شخص");

    enum class Caller {
        ContractStatus = 1, // the contract into the contract status box
    };

    explicit ContractPick(Workstation &workstation, QWidget *parent = nullptr);

    // nullopt: cancelled. An empty contract: accepted while no row was visible.
    std::optional<ContractChoice> pick(Caller caller);
    std::optional<Caller> caller() const { return m_caller; }

private:
    std::optional<Caller> m_caller;
};
