/*
 * Builds the contract pick dialog on PickDialog and delivers only the chosen row's code field, the
 * contract, as a ContractChoice; the company name column is only shown.
 */
#include "contractpick.h"

ContractPick::ContractPick(Workstation &workstation, QWidget *parent)
    : PickDialog(workstation, PickList::contracts(),
                 {kTitle, kContractColumn, kCompanyColumn, kContractFilter, kCompanyFilter}, parent)
{
}

std::optional<ContractChoice> ContractPick::pick(Caller caller)
{
    m_caller = caller;
    const std::optional<Values> chosen = runPick();
    m_caller.reset();
    if (!chosen)
        return std::nullopt;
    return ContractChoice{chosen->code.toString()};
}
