#pragma once
// The registers that only the older manager writes: the controller's modem
// (flags and times, telephone, dialling prefix) and its option bits. Every
// body is framed with AdicionaCheck, e.g. register 31 with all options:
//
//     ( &CH31 07 0000 checksum )
//
// Hours and minutes are two digits each; a field that is not is refused.
#include "dvq/protocol/commands.h"

#include <string>
#include <string_view>

namespace dvq::protocol {

// Register 01 flag bits.
inline constexpr unsigned kModemAtendeChamada = 1;
inline constexpr unsigned kModemDiscaRequisicao = 2;
inline constexpr unsigned kModemDiscaHorario = 4;
inline constexpr unsigned kModemLinhaGvt = 8;

// Register 31 option bits.
inline constexpr unsigned kOpcaoRetornaPonteiro = 1;
inline constexpr unsigned kOpcaoSemAlterarPreco = 2;
inline constexpr unsigned kOpcaoSemGravarPreco = 4;

inline constexpr std::string_view kErroTelefone = "Erro caractere nro. telefone";

// "&CH01F" + the flags as one hex digit + hh + mm.
ComandoMontado ComandoConfiguraModem(unsigned flags, std::string_view hh, std::string_view mm);

// Register 11 (the check time) or 21 (the end of call acceptance):
// "&CH" + register + "01" (on) or "00" (off) + hh + mm.
enum class RegistroHorario { Verificacao = 11, FimAceitacao = 21 };
ComandoMontado ComandoHorarioVerificacao(RegistroHorario registro, bool ligado, std::string_view hh,
                                         std::string_view mm);

// The number's first 8 characters left-padded with "F" (the modem's
// blank); refused with kErroTelefone unless all are digits or "F".
std::string TelefoneModem(std::string_view numero);
ComandoMontado ComandoTelefone(std::string_view numero);

// The wait after asking for a line: a fixed 2 s, or the dial tone.
enum class EsperaLinha { DoisSegundos, SinalDeLinha };
// The letters a register read shows for the wait.
inline constexpr char kEsperaDoisSegundos = 'E';
inline constexpr char kEsperaSinalDeLinha = 'C';
inline constexpr char kEsperaTrintaSegundos = 'D';

// The dialling prefix field: line prefix (1 or 2 characters) + wait code +
// carrier ("0" + its two digits, or "FF") + area code (2, "FF" for none),
// left-padded with "F" to 8. Without a line to ask for, prefix and wait are
// "F". `operadora` and `ddd` are the first two characters of the choices.
std::string CampoPrefixoDiscagem(bool pedeLinha, std::string_view prefixo, EsperaLinha espera,
                                 std::string_view operadora, std::string_view ddd);
// "&CO" + the field. Refused unless the field is 8 characters of digits,
// letters A-F or "@".
ComandoMontado ComandoPrefixoDiscagem(std::string_view campo);

// "&CH31" + the option bits as two decimal digits + "0000".
std::string ComandoOpcoes(unsigned opcoes);

}  // namespace dvq::protocol
