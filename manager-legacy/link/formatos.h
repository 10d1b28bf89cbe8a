#pragma once
// How the older manager reads each reply for its displays. Positions count the
// characters of the reply with "(" as position 1; a field beyond the end of a
// short reply is empty.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dvq::legacy {

// Characters `de` to `ate` (1-based, inclusive) of the reply.
std::string Posicoes(std::string_view resposta, std::size_t de, std::size_t ate);

// One row of GridAb: "Bico", "Totais", "Litragem", "Cód.Virg.", "Tempo",
// "Dia/Hora", "PPL", "Encerrante".
using LinhaAbastecimento = std::array<std::string, 8>;

// Only the 34- and 52-character fuelling records; nothing for any other reply.
std::optional<LinhaAbastecimento> FormatAb(std::string_view resposta);

struct Visualizacao {
    // Rows 1 to `limpaAte` are cleared after the entries are written.
    std::vector<std::pair<std::string, std::string>> entradas;  // nozzle, value
    int limpaAte = 0;
};
// A live view; nothing for a reply whose position 2 is "S" (a status reply).
std::optional<Visualizacao> FormatVs(std::string_view resposta);

inline constexpr int kBicosStatus = 32;

struct StatusAutomacao {
    bool rede = false;
    // The network lamp's colour when off: red in the long form, else silver.
    bool redeDesligadaPrata = true;
    // The battery text of Display1.
    std::string bateria = "0";
    std::optional<std::string> firmware;
    std::optional<std::string> monitor;
    std::string automacao;
    // Whether the channel boxes show the lamps of nozzles 16 to 32; nothing
    // leaves them as they are.
    std::optional<bool> lampadasAltas;
    // One status letter per nozzle, "F" for the nozzles the reply leaves out.
    std::array<char, kBicosStatus> letras{};
};
// Only replies whose position 2 is "S".
std::optional<StatusAutomacao> FormatSt(std::string_view resposta);

// The legend lamp a status letter stands for, as a class-library colour value
// (0x00BBGGRR), and the hint put on the nozzle's lamps.
struct CorStatus {
    char letra;
    std::uint32_t cor;
    std::string_view dica;
};
inline constexpr std::uint32_t kCorInfoBk = 0xE1FFFF;
inline constexpr std::uint32_t kCorPrata = 0xC0C0C0;
inline constexpr std::uint32_t kCorCinza = 0x808080;
std::optional<CorStatus> CorDoStatus(char letra);

// The answer to a command for its result field; nothing leaves it unchanged.
std::optional<std::string> FormatCM(std::string_view resposta);

}  // namespace dvq::legacy
