/*
 * Builds the deposit type pick dialog on PickDialog; pick ignores its caller and converts the
 * chosen code and title into a DepositTypeChoice.
 */
#include "deposittypepick.h"

DepositTypePick::DepositTypePick(Workstation &workstation, QWidget *parent)
    : PickDialog(workstation, PickList::depositTypes(),
                 {kTitle, kCodeColumn, kTitleColumn, kCodeFilter, kTitleFilter}, parent)
{
}

std::optional<DepositTypeChoice> DepositTypePick::pick(Caller)
{
    const std::optional<Values> chosen = runPick();
    if (!chosen)
        return std::nullopt;
    return DepositTypeChoice{toCode(chosen->code), chosen->name.toString()};
}
