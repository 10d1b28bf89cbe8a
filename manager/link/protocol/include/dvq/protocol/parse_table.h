#pragma once
// Which decoder gets a poll reply: chosen by the command's code (its
// characters 2 and 3) and the reply's length, first match wins. Commands that
// are not polled never come here; their senders read their own replies.
#include <cstddef>
#include <span>
#include <string_view>

namespace dvq::protocol {

enum class Decodificador {
    Nenhum,
    Abastecimento,   // WriteAbastecimento
    Status,          // WriteStatus
    StatusTgx,       // WriteStatusTgx
    Visualizacao,    // WriteVisualiza
    VisualizacaoTag, // WriteVisualizaTag
    Diagnostico,     // WriteDiagnosticos, pumps
    DiagnosticoSensor, // WriteDiagnosticos, sensors
    Cartao,          // WriteCartao
    Wireless,        // WriteWireless
};

struct EntradaParse {
    std::string_view codigo;
    std::size_t comprimentoMinimo;
    bool exato;   // the reply must be exactly comprimentoMinimo long
    Decodificador decodificador;
};

std::span<const EntradaParse> TabelaParse();

Decodificador EscolheDecodificador(std::string_view comando, std::string_view resposta);

}  // namespace dvq::protocol
