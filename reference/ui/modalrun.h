#pragma once

#include <QDialog>

#include <functional>

// How a modal screen of this folder is run once it is prepared: on the
// desktop QDialog::exec(); tests put in a function that shows the dialog,
// works it with QTest and closes it, so that no real modal loop waits.
using ModalRun = std::function<void(QDialog &)>;

inline ModalRun execModal()
{
    return [](QDialog &dialog) { dialog.exec(); };
}
