#pragma once

#include <QString>

#include <functional>

// The keyboard rule of the screens: on an installation whose organisation
// row has `system` = "xp", a screen switches the keyboard to the Persian
// layout when it opens and when a Persian text box is clicked or changed.
// Elsewhere the layout is left alone.
class KeyboardRule
{
public:
    // The organisation `system` value that turns the rule on (exact, case-sensitive).
    static inline const QString kSystemWithRule = QStringLiteral("xp");
    // Windows keyboard layout identifier of Persian.
    static inline const QString kPersianLayout = QStringLiteral("00000429");

    using Activate = std::function<void(const QString &layout)>;

    // Activates layouts on this platform.
    KeyboardRule();
    // Activates layouts through `activate` (tests record the requests).
    explicit KeyboardRule(Activate activate);

    void apply(const QString &organisationSystem);

    // The platform call: LoadKeyboardLayout with KLF_ACTIVATE on Windows,
    // nothing elsewhere. Returns whether a layout was activated.
    static bool activatePlatformLayout(const QString &layout);

private:
    Activate m_activate;
};
