#pragma once
// The regional settings that every number and date text of the manager
// relies on. They are the program's own, never the machine's: controller
// records are shown with a decimal comma and dates as "dd/MM/yyyy" on any
// system.
#include <string>

namespace dvq::ui {

struct RegionalSettings {
    char thousandSeparator = '.';
    char decimalSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat = "dd/MM/yyyy";
    std::string currencyString = "R$";
    int currencyDecimals = 2;
    std::string shortTimeFormat = "hh:mm";
    std::string longTimeFormat = "hh:mm:ss";
};

// Sets the process-wide settings (and Qt's default locale to the same
// separators, for the widgets' own number texts).
void InicializaRegionalSettings();

// The settings in force; the defaults above until InicializaRegionalSettings.
const RegionalSettings& CurrentRegionalSettings();

}  // namespace dvq::ui
