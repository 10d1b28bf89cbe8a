#pragma once
// Nozzle status and controller identification (reply to "(&S)" and "?S"):
//
//     ( S LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL .... 6 V 3.1 . 2.0 G 7A )
//     1 2 3                            34 35   39 40 41 44 45 48 49 51
//
// 32 letters, one per nozzle in channel order, then the identification: type
// digit, "V" (or "v" from the identifier module), firmware, monitor, network
// flag and battery. Shorter replies come from smaller controllers and carry
// fewer letters and no identification.
#include <optional>
#include <string>
#include <string_view>

#include "dvq/protocol/controller.h"

namespace dvq::protocol {

enum class TStatusBico { Abastecendo, Bloqueada, Concluiu, AguardaLiberacao, Falha, Livre, Pronta };

// The state of a status letter; nothing for a letter the controller does not
// define, which leaves a nozzle's picture as it was.
std::optional<TStatusBico> StatusDaLetra(char letra);
// The hint shown for a state, e.g. "Aguarda liberação".
std::string_view TextoStatusBico(TStatusBico status);

// Each field is read on its own: one that does not parse is nothing, and the
// others are still taken.
struct TAutomacao {
    std::optional<int> tipo;     // nothing when position 39 is not a digit
    std::optional<Versao> firmware;
    std::string textoFirmware;   // positions 41..43 as sent, with firmware
    std::optional<Versao> monitor;
    std::string textoMonitor;    // positions 45..47 as sent, with monitor
    bool rede = false;
    std::optional<double> bateria;  // volts
};

inline constexpr std::size_t kTamanhoStatusCompleto = 51;
// The newer manager reads the letters only from replies longer than this.
inline constexpr std::size_t kStatusSemLetras = 33;

struct TStatus {
    std::size_t comprimento = 0;
    // Positions 3 up to 34 or to the one before ")": at most 32 letters.
    std::string letras;
    // Present for a 51-character reply with the marker at 40.
    std::optional<TAutomacao> automacao;

    // The letter of nozzle 1..32, or '\0' when the reply has none for it.
    char LetraBico(int bico) const;
};

// Marker at 40: 'V' from the controller, 'v' from the identifier module.
inline constexpr char kMarcaAutomacao = 'V';
inline constexpr char kMarcaIdentificador = 'v';

// Nothing unless the reply is "(" + "S" ... ")".
std::optional<TStatus> DecodificaStatus(std::string_view reply, char marca = kMarcaAutomacao);

// The identification at 39..50 of a 51-character status reply with `marca` at
// 40.
std::optional<TAutomacao> DecodificaAutomacao(std::string_view reply, char marca = kMarcaAutomacao);

}  // namespace dvq::protocol
