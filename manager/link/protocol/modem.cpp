/*
 * Builds the modem and option register commands, each body framed with AdicionaCheck after its
 * inputs are checked. A refused command carries an empty text and an error: kErroParametros, or
 * kErroTelefone for the telephone. CampoPrefixoDiscagem only assembles the dialling field, and
 * ComandoPrefixoDiscagem is what validates it.
 */
#include "dvq/protocol/modem.h"

#include "dvq/protocol/frame.h"

#include <algorithm>
#include <cctype>

namespace dvq::protocol {

namespace {

bool DoisDigitos(std::string_view s)
{
    return s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0])) &&
           std::isdigit(static_cast<unsigned char>(s[1]));
}

std::string PreencheF(std::string_view s, std::size_t largura)
{
    // Never cuts: a text already `largura` or longer comes back whole.
    return s.size() >= largura ? std::string(s) : std::string(largura - s.size(), 'F') + std::string(s);
}

ComandoMontado Recusa() { return {{}, kErroParametros}; }

}  // namespace

ComandoMontado ComandoConfiguraModem(unsigned flags, std::string_view hh, std::string_view mm)
{
    // The flags must fit one hex digit; flags 5, "08", "30" give body "&CH01F50830".
    if (flags > 0xF || !DoisDigitos(hh) || !DoisDigitos(mm))
        return Recusa();
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {AdicionaCheck("&CH01F" + std::string(1, kHex[flags]) + std::string(hh) + std::string(mm)), {}};
}

ComandoMontado ComandoHorarioVerificacao(RegistroHorario registro, bool ligado, std::string_view hh,
                                         std::string_view mm)
{
    if (!DoisDigitos(hh) || !DoisDigitos(mm))
        return Recusa();
    const std::string reg = registro == RegistroHorario::Verificacao ? "11" : "21";
    return {AdicionaCheck("&CH" + reg + (ligado ? "01" : "00") + std::string(hh) + std::string(mm)), {}};
}

// "1234" becomes "FFFF1234", "0123456789" becomes "01234567", and an empty number becomes eight
// "F".
std::string TelefoneModem(std::string_view numero) { return PreencheF(numero.substr(0, 8), 8); }

ComandoMontado ComandoTelefone(std::string_view numero)
{
    const std::string telefone = TelefoneModem(numero);
    // Checked after padding, so the padding "F" passes while a "-" or a space is refused.
    if (!std::all_of(telefone.begin(), telefone.end(),
                     [](char c) { return c == 'F' || std::isdigit(static_cast<unsigned char>(c)); }))
        return {{}, kErroTelefone};
    return {AdicionaCheck("&CY" + telefone), {}};
}

std::string CampoPrefixoDiscagem(bool pedeLinha, std::string_view prefixo, EsperaLinha espera,
                                 std::string_view operadora, std::string_view ddd)
{
    const std::string_view op = operadora.substr(0, 2);
    // The carrier takes three characters ("21" becomes "021") unless it is "FF".
    const std::string carrier = op == "FF" ? "FF" : "0" + std::string(op);
    const std::string_view dd = ddd.substr(0, 2);
    const std::string area = dd == "00" ? "FF" : std::string(dd);
    std::string campo;
    // With prefix "0", dial tone, carrier "21" and area "11", the field is "0C" + "021" + "11",
    // padded to "F0C02111"; a field longer than 8 stays long and ComandoPrefixoDiscagem refuses
    // it.
    if (pedeLinha)
        campo = std::string(prefixo.substr(0, 2)) +
                (espera == EsperaLinha::SinalDeLinha ? kEsperaSinalDeLinha : kEsperaDoisSegundos);
    else
        campo = "FF";
    return PreencheF(campo + carrier + area, 8);
}

ComandoMontado ComandoPrefixoDiscagem(std::string_view campo)
{
    const bool ok = campo.size() == 8 && std::all_of(campo.begin(), campo.end(), [](char c) {
                        return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F') || c == '@';
                    });
    if (!ok)
        return Recusa();
    return {AdicionaCheck("&CO" + std::string(campo)), {}};
}

std::string ComandoOpcoes(unsigned opcoes)
{
    // Only two decimal digits fit: 7 gives "&CH31070000", and 107 is sent as 07.
    opcoes %= 100;
    return AdicionaCheck("&CH31" + std::string(1, char('0' + opcoes / 10)) + char('0' + opcoes % 10) + "0000");
}

}  // namespace dvq::protocol
