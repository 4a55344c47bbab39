#pragma once
#include <QString>

// What the deposit search narrows by: the ticks and the texts of its
// criterion inputs. The amount criteria cannot be ticked and are not held.
struct SearchCriteria
{
    bool kindTicked = false;
    QString kind; // usable before its tick
    bool contractTicked = false;
    QString contract;
    bool companyTicked = false;
    QString company;
    bool dateTicked = false;
    QString fromDate;
    QString toDate;

    bool operator==(const SearchCriteria &) const = default;

    // The filter text of these criteria; `currentYear` is today's Jalali
    // year, which a two-digit year of the range is widened towards.
    QString filterText(int currentYear) const;
    // The contract-date piece alone; empty unless the from-date holds 8 or
    // 10 characters and the to-date is not empty.
    QString datePiece(int currentYear) const;
};
