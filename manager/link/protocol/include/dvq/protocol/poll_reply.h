#pragma once
// A poll reply as its record. The link thread picks the decoder from the
// parse table, builds the record here and hands the window the record, so no
// window reads a reply by position:
//
//     "&A" "&@"  RespostaAbastecimento   "?V"  TVisualizacaoTag
//     "&S"       TStatusBicos            "&F"  TDiagnostico (pumps or sensors,
//     "?S"       TStatusTgx              "?D"   by the reply's letter)
//     "&V"       TVisualizacao           "&W"  TDiagnosticoWireless
//                                        "?A"  RespostaCartao
#include "dvq/protocol/cards.h"
#include "dvq/protocol/diagnostics.h"
#include "dvq/protocol/fuelling.h"
#include "dvq/protocol/live_view.h"
#include "dvq/protocol/parse_table.h"
#include "dvq/protocol/status.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dvq::protocol {

// A fuelling reply, kept whole even when its fields do not decode: the
// fuelling list shows the reply as it came, a repeated reply is recognised by
// its text, and a stored fuelling is acknowledged whatever it holds.
struct RespostaAbastecimento {
    std::string texto;
    std::optional<TAbastecimento> abastecimento;

    // "(0)": the controller has no fuelling to show.
    bool Nenhum() const;
    // A stored fuelling (longer than 33 characters), which the controller
    // keeps offering until "(&I)" acknowledges it.
    bool Confirmavel() const;
};

RespostaAbastecimento DecodificaRespostaAbastecimento(std::string_view reply);

// The nozzle states of a status reply ("&S"), read only from a reply longer
// than kStatusSemLetras. Nothing for a nozzle without a letter or with one
// the controller does not define: its picture stays as it was.
struct TStatusBicos {
    std::array<std::optional<TStatusBico>, 32> bicos;
};

std::optional<TStatusBicos> DecodificaStatusBicos(std::string_view reply);

// The identifier module's state of a nozzle, by its letter in "?S".
enum class TStatusTag { Abastecendo, Bloqueada, Concluiu, Livre, Espera, Falha };

// 'A', 'B', 'C', 'L', 'E' and 'F'; nothing for any other letter.
std::optional<TStatusTag> StatusTagDaLetra(char letra);

// The identifier module's status ("?S"): exactly 51 characters with "S" at 2
// and "v" at 40, one letter per nozzle at 3..34.
struct TStatusTgx {
    std::array<std::optional<TStatusTag>, 32> bicos;
};

std::optional<TStatusTgx> DecodificaStatusTgx(std::string_view reply);

// Pump or sensor diagnostics as the reply's letter at 2 says ("F" or "D"),
// whichever command asked.
std::optional<TDiagnostico> DecodificaDiagnostico(std::string_view reply);

// A card or tag read ("?A", 37 characters), kept whole like a fuelling: the
// read is acknowledged from its text even when its fields do not decode.
struct RespostaCartao {
    std::string texto;
    std::optional<TLeituraCartao> leitura;
};

RespostaCartao DecodificaRespostaCartao(std::string_view reply);

using RespostaPolling = std::variant<RespostaAbastecimento, TStatusBicos, TStatusTgx, TVisualizacao, TVisualizacaoTag,
                                     TDiagnostico, TDiagnosticoWireless, RespostaCartao>;

// The record of a reply for the decoder the parse table chose; nothing for
// Nenhum and for a reply its decoder rejects, which changes nothing on screen.
std::optional<RespostaPolling> DecodificaPolling(Decodificador decoder, std::string_view reply);

}  // namespace dvq::protocol
