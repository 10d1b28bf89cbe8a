#pragma once
// The login's access decision. Clients enter without a password; technicians
// enter with one of three codes:
//   - the date code, four digits that change with the day and the hour (level 2);
//   - the technician password of the program's settings (level 3);
//   - the version code: the settings' prefix followed by the version text's
//     digits from the last to the first, the "." skipped (level 2).
#include "platform/text/date_time_text.h"

#include <functional>
#include <string>
#include <string_view>

namespace dvq {

enum NivelAcesso : int {
    kNenhum = 0,
    kCliente = 1,
    kTecnico = 2,
    kTecnicoDebug = 3,
};

std::string CodigoData(const platform::text::DateTime& agora);
std::string CodigoVersao(std::string_view prefixo, std::string_view textoVersao);

struct CodigosAcesso {
    std::string codigoData;
    std::string codigoVersao;
    // True when the text is the technician password.
    std::function<bool(std::string_view)> senhaTecnico;
};

// The level the chosen user type and password give, kNenhum for a refused
// password. Only the type's first letter counts: "C" is a client, whose
// password is not read. The codes are tried in the order date code,
// technician password, version code.
NivelAcesso DecideAcesso(std::string_view tipoUsuario, std::string_view senha, const CodigosAcesso& codigos);

}  // namespace dvq
