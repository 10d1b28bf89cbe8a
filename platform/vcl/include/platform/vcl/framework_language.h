#pragma once
// The framework's own texts (file dialogs, standard buttons, the questions
// they ask) in the language a program is written in, from Qt's translations
// where the system has them.
#include <QLocale>

namespace platform::vcl {

// False when no translation for locale was found: the framework's texts stay
// in English.
bool UseFrameworkLanguage(const QLocale& locale);

}  // namespace platform::vcl
