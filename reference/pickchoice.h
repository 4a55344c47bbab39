#pragma once

#include <QString>

#include <optional>

// What the pick dialogs deliver. Accepting while no row is visible delivers
// empty values (empty text, no code): the caller empties its boxes.

struct CompanyChoice
{
    QString name;            // onvan_sherkat
    std::optional<int> code; // cod_sherkat
    bool isEmpty() const { return name.isEmpty() && !code; }
};

struct ContractChoice
{
    QString contract; // gharardad
    bool isEmpty() const { return contract.isEmpty(); }
};

struct DepositTypeChoice
{
    std::optional<int> code; // cod
    QString title;           // onvan
    bool isEmpty() const { return title.isEmpty() && !code; }
};
