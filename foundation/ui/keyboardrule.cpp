/*
 * Applies the keyboard rule through a replaceable activation function; the default one asks
 * Windows for the layout and ignores the result.
 */
#include "keyboardrule.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

KeyboardRule::KeyboardRule()
    : m_activate([](const QString &layout) { (void)activatePlatformLayout(layout); })
{
}

KeyboardRule::KeyboardRule(Activate activate) : m_activate(std::move(activate)) {}

void KeyboardRule::apply(const QString &organisationSystem)
{
    if (organisationSystem == kSystemWithRule && m_activate)
        m_activate(kPersianLayout);
}

bool KeyboardRule::activatePlatformLayout(const QString &layout)
{
#ifdef Q_OS_WIN
    // utf16() gives the null-terminated layout identifier that LoadKeyboardLayoutW reads.
    return LoadKeyboardLayoutW(reinterpret_cast<LPCWSTR>(layout.utf16()), KLF_ACTIVATE) != nullptr;
#else
    Q_UNUSED(layout);
    return false;
#endif
}
