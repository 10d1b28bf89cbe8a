#pragma once
// Card records.
//
// A card or tag read at a nozzle (reply to "(?A80)", exactly 37 characters):
//
//     ( A 00000000DEADBEEF 04 14 09 30 12 ...... CS )
//     1 2 3              18 19 21 23 25 27 29  34 35 37
//
// A card slot (reply to ComandoLeCartao and ComandoGravaCartao, 52 characters):
//
//     ( .. 000012 000040 00000000DEADBEEF 0800170018002200 2 1 CS )
//     1 2  4      10     16               32               48 49 50 52
//          slot   stored code             shift times      flags type
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dvq::protocol {

inline constexpr std::size_t kTamanhoLeituraCartao = 37;
inline constexpr std::size_t kTamanhoSlotCartao = 52;

struct TLeituraCartao {
    std::string tag;
    std::string bico;
    std::string dia, hora, minuto, mes;
};

// Nothing unless the reply is 37 characters with the marker "A" at 2.
std::optional<TLeituraCartao> DecodificaLeituraCartao(std::string_view reply);

struct TSlotCartao {
    std::string posicao;            // 6 digits as sent
    std::string cartoesArmazenados; // 6 digits as sent
    std::string codigo;
    std::array<std::string, 4> horarios;   // "hhmm": start/end of shift A, of shift B
    char flags = '\0';
    char tipo = '\0';

    // Sixteen "F": the memory ends here (firmware 2.0 or later).
    bool FimDaMemoria() const;
    // Sixteen "0": a free slot, and the reply that confirms an erase.
    bool Livre() const;
    // The type digit read as hex, nothing when it is not one.
    std::optional<int> Tipo() const;
};

// Nothing unless the reply is a 52-character "(" ... ")".
std::optional<TSlotCartao> DecodificaSlotCartao(std::string_view reply);

// True when a card store was accepted: the reply is a 52-character slot whose
// code (16..31) is the code sent in the command (its characters 7..22).
bool checkRtaCardSave(std::string_view command, std::string_view reply);

}  // namespace dvq::protocol
