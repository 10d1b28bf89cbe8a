/*
 * Formats a version number for display with a dot as the decimal mark: any comma in the text
 * FloatToStr gives becomes a dot.
 */
#include "program_version.h"

#include "platform/text/decimal_text.h"

#include <algorithm>

namespace dvq::ui {

std::string TextoVersao(double versao)
{
    std::string texto = platform::text::FloatToStr(versao);
    std::replace(texto.begin(), texto.end(), ',', '.');
    return texto;
}

}  // namespace dvq::ui
