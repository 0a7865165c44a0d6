#pragma once
// The program's locales. Qt's own dialogs (the file chooser's dates and sizes, the print
// dialog's numbers) speak Hungarian whatever the environment's language is; the numbers the
// program writes into texts and files keep the point and no group separators, so that a file
// comes out byte for byte the same under any language.

#include <QLocale>

namespace qaltin::ui {

// Before the application object is made: the system locale, which Qt's dialogs follow and
// which Qt reads from the environment, is Hungarian for dates, numbers and measures (LC_ALL,
// which would win over these, passes its value on to LANG).
void prefer_hungarian_system_locale();

// After it: the program's default locale is C without group separators, and the C library
// reads and writes numbers with a point (Qt gives it the environment's locale at start).
void use_program_number_locale();

// The locale of the standard dialogs.
QLocale hungarian_locale();

}  // namespace qaltin::ui
