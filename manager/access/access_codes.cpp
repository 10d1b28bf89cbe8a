#include "dvq/access/access_codes.h"

#include <cstdio>

namespace dvq {

std::string CodigoData(const platform::text::DateTime& agora)
{
    // Any mixing of the day, month, two-digit year and hour will do, as long
    // as it changes with each of them; the code has no reader but this login.
    const int ano = agora.year % 100;
    const int valor = ((agora.day * 37 + agora.month * 101 + ano * 13) * (agora.hour + 7) + 4219) % 10000;
    char texto[8];
    std::snprintf(texto, sizeof texto, "%04d", valor);
    return texto;
}

std::string CodigoVersao(std::string_view prefixo, std::string_view textoVersao)
{
    std::string codigo(prefixo);
    for (auto it = textoVersao.rbegin(); it != textoVersao.rend(); ++it)
        if (*it != '.')
            codigo += *it;
    return codigo;
}

NivelAcesso DecideAcesso(std::string_view tipoUsuario, std::string_view senha, const CodigosAcesso& codigos)
{
    if (!tipoUsuario.empty() && tipoUsuario.front() == 'C')
        return kCliente;
    if (senha == codigos.codigoData)
        return kTecnico;
    if (codigos.senhaTecnico && codigos.senhaTecnico(senha))
        return kTecnicoDebug;
    if (senha == codigos.codigoVersao)
        return kTecnico;
    return kNenhum;
}

}  // namespace dvq
