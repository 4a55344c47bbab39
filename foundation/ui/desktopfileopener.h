#pragma once

#include "fileopener.h"

// Opens files in the program the desktop associates with their kind.
class DesktopFileOpener final : public FileOpener
{
public:
    void open(const QString &path) override;
};
