#include "regional_settings.h"

#include <QLocale>

namespace dvq::ui {

namespace {
RegionalSettings& Current()
{
    static RegionalSettings settings;
    return settings;
}
}  // namespace

void InicializaRegionalSettings()
{
    Current() = RegionalSettings{};
    // Brazilian Portuguese writes numbers with "." and "," exactly as above.
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
}

const RegionalSettings& CurrentRegionalSettings()
{
    return Current();
}

}  // namespace dvq::ui
