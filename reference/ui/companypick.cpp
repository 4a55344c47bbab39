/*
 * Builds the company pick dialog on the shared PickDialog, adds a new-record button to its button
 * row, and turns the chosen code and name into a CompanyChoice for whichever caller opened it.
 */
#include "companypick.h"

#include <QHBoxLayout>
#include <QPushButton>

CompanyPick::CompanyPick(Workstation &workstation, QWidget *parent)
    : PickDialog(workstation, PickList::companies(),
                 {kTitle, kCodeColumn, kNameColumn, kCodeFilter, kNameFilter}, parent)
{
    m_newButton = new QPushButton(kNewRecord, this);
    m_newButton->setObjectName(QStringLiteral("newRecord"));
    // With autoDefault off, Enter in the dialog does not press this button.
    m_newButton->setAutoDefault(false);
    buttonRow()->insertWidget(2, m_newButton);
    connect(m_newButton, &QPushButton::clicked, this, &CompanyPick::newRecord);
}

std::optional<CompanyChoice> CompanyPick::pick(Caller caller)
{
    // The caller is held only while runPick runs, so newRecord can refuse DepositSearch; it is
    // reset whether or not a choice was made.
    m_caller = caller;
    const std::optional<Values> chosen = runPick();
    m_caller.reset();
    if (!chosen)
        return std::nullopt;
    return CompanyChoice{chosen->name.toString(), toCode(chosen->code)};
}

void CompanyPick::newRecord()
{
    // Nothing happens for DepositSearch or when no handler was set; otherwise the handler runs and
    // the table is read again so an added company can show.
    if (m_caller == Caller::DepositSearch || !m_newRecord)
        return;
    m_newRecord();
    reread();
}
