#pragma once
// Replies to the terminal's commands.
//
//     (M04)                 acceptance: command letter + nozzle code
//     (M?t)                 error: command letter + "?" + error letter
//     (TL0400012345CS)      totals: kind, nozzle, 8 digits (or 10: 18 characters)
//     (TG9912345678CS)      serial number: model letter, "99", 8 digits
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

enum class ErroComando { Timeout, Modo, CodigoBico, RespostaBomba, Desconhecido };

// t time-out, m mode, b nozzle code, r the pump's reply.
ErroComando ErroDaLetra(char letra);

struct TRespostaComando {
    enum class Forma { Aceite, Erro, Totais };
    Forma forma = Forma::Aceite;
    char letra = '\0';      // the command letter (for totals "T")
    std::string bico;       // acceptance and totals
    char letraErro = '\0';  // error form
    char tipo = '\0';       // totals: the kind letter
    std::string valor;      // totals: 8 or 10 digits as sent

    ErroComando Erro() const { return ErroDaLetra(letraErro); }
};

// Nothing unless the reply is a 5-character acceptance or error, or a 16- or
// 18-character totals reply with "T" at 2.
std::optional<TRespostaComando> DecodificaRespostaComando(std::string_view reply);

inline constexpr std::size_t kTamanhoNumeroSerie = 16;

struct TNumeroSerie {
    char modelo = '\0';
    std::string texto;           // the 8 characters at 6..13
    std::uint32_t numero = 0;    // 0 when they are not a number
};

// Nothing unless the reply is 16 characters beginning "(T" with "99" at 4..5.
std::optional<TNumeroSerie> DecodificaNumeroSerie(std::string_view reply);

}  // namespace dvq::protocol
