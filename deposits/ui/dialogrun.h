#pragma once

#include <QDialog>

#include <functional>

// How the deposit screens run a modal window once it is prepared: on the
// desktop QDialog::exec(); tests put in a function that shows the window,
// works it and closes it, so that no real modal loop waits.
using DialogRun = std::function<void(QDialog &)>;

inline DialogRun execDialog()
{
    return [](QDialog &dialog) { dialog.exec(); };
}
