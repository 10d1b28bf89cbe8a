/*
 * Cuts each reply the older manager displays into text fields by 1-based positions through
 * Posicoes, so a reply that is too short gives empty fields instead of failing. FormatAb and
 * FormatSt accept a reply by its length or its second character, then choose a layout by single
 * marker characters. FormatVs splits a reply into fixed 8-character entries, FormatCM turns a
 * command answer into its result text, and CorDoStatus looks a letter up in a fixed legend. No
 * state is kept between calls.
 */
#include "formatos.h"

#include "platform/text/decimal_text.h"
#include "platform/text/strict_number.h"

#include <algorithm>

namespace dvq::legacy {

std::string Posicoes(std::string_view resposta, std::size_t de, std::size_t ate)
{
    // A start of 0, a start past the end or a reversed range gives empty text; the end is clamped
    // to the reply, so positions 2 to 9 of "(0123)" give "0123)".
    if (de == 0 || de > resposta.size() || ate < de)
        return {};
    return std::string(resposta.substr(de - 1, std::min(ate, resposta.size()) - de + 1));
}

namespace {

std::string P(std::string_view r, std::size_t de, std::size_t ate) { return Posicoes(r, de, ate); }

}  // namespace

std::optional<LinhaAbastecimento> FormatAb(std::string_view r)
{
    if (r.size() != 34 && r.size() != 52)
        return std::nullopt;
    LinhaAbastecimento l;
    l[0] = P(r, 24, 25);
    l[1] = P(r, 2, 5) + "," + P(r, 6, 7);
    // Index 18 is position 19, the volume's decimal code: "A" gives 4 integer and 2 decimal
    // digits, "E" 3 and 3, "F" also moves the total to 3 decimals, and any other code shows the
    // total as the volume.
    switch (r[18]) {
    case 'A': l[2] = P(r, 8, 11) + "," + P(r, 12, 13); break;
    case 'E': l[2] = P(r, 8, 10) + "," + P(r, 11, 13); break;
    case 'F':
        l[2] = P(r, 8, 10) + "," + P(r, 11, 13);
        l[1] = P(r, 2, 4) + "," + P(r, 5, 7);
        break;
    default: l[2] = l[1]; break;
    }
    l[3] = P(r, 18, 19);
    l[4] = P(r, 20, 23);
    l[5] = P(r, 26, 27) + "/" + P(r, 28, 29) + ":" + P(r, 30, 31);
    // Index 17 is position 18, the price's decimal code; a code other than "3" or "2" leaves the
    // price empty, but a price of "0000" shows "00000" whatever the code.
    if (P(r, 14, 17) == "0000")
        l[6] = "00000";
    else if (r[17] == '3')
        l[6] = P(r, 14, 14) + "," + P(r, 15, 17);
    else if (r[17] == '2')
        l[6] = P(r, 14, 15) + "," + P(r, 16, 17);
    if (r.size() == 52)
        l[7] = P(r, 38, 47);
    return l;
}

std::optional<Visualizacao> FormatVs(std::string_view r)
{
    if (r.size() >= 2 && r[1] == 'S')
        return std::nullopt;
    Visualizacao v;
    if (r == "(0)") {
        v.limpaAte = 24;
        return v;
    }
    // Only whole 8-character entries count: "(040012340A000050)" gives (18 - 2) / 8 = 2, and a
    // trailing part entry is dropped.
    const std::size_t n = r.size() < 2 ? 0 : (r.size() - 2) / 8;
    for (std::size_t k = 0; k < n; ++k)
        v.entradas.emplace_back(P(r, 2 + 8 * k, 3 + 8 * k), P(r, 4 + 8 * k, 9 + 8 * k));
    v.limpaAte = 19;
    return v;
}

std::optional<StatusAutomacao> FormatSt(std::string_view r)
{
    if (r.size() < 2 || r[1] != 'S')
        return std::nullopt;
    StatusAutomacao s;
    // In the 51-character form, position 48 is the network letter and positions 49-50 a
    // hexadecimal battery reading divided by 10.2, so "66" (102) shows as 10.0.
    if (r.size() == 51) {
        s.rede = r[47] == 'G';
        s.redeDesligadaPrata = false;
        // A battery field that is not a hexadecimal number shows as "0".
        if (const auto raw = platform::text::ParseHex(P(r, 49, 50)))
            s.bateria = platform::text::FormatFixed(static_cast<double>(*raw) / 10.2, 1);
    }
    if (r.size() >= 40 && r[39] == 'V') {
        s.firmware = P(r, 41, 43);
        s.monitor = P(r, 45, 47);
        s.automacao = "Automação: DVQ-0" + P(r, 39, 39);
    } else if (r.size() == 51) {
        s.automacao = "Automação: DVQ-03/04";
        s.lampadasAltas = true;
    } else if (r.size() == 18) {
        s.automacao = "Automação: DVQ-01";
        s.lampadasAltas = false;
    } else {
        s.automacao = "Automação: QZB-01";
    }
    // The letters lie between "(S" and ")"; nozzles past the end become "F", and letters past the
    // 32nd are ignored.
    const std::string letras = r.size() > 3 ? std::string(r.substr(2, r.size() - 3)) : std::string();
    for (int n = 0; n < kBicosStatus; ++n)
        s.letras[n] = n < static_cast<int>(letras.size()) ? letras[n] : 'F';
    return s;
}

std::optional<CorStatus> CorDoStatus(char letra)
{
    static constexpr CorStatus kTabela[] = {
        {'A', kCorInfoBk, "Abastecendo"},
        {'B', 0x4080FF, "Bloqueada"},
        {'C', 0xFF8000, "Concluiu Abastecimento"},
        {'E', kCorPrata, "Solicita Liberação"},
        {'F', 0xA00000, "Bomba não responde"},
        {'L', 0x408000, "Livre"},
        {'P', kCorCinza, "Pronta"},
    };
    for (const auto& c : kTabela)
        if (c.letra == letra)
            return c;
    return std::nullopt;
}

std::optional<std::string> FormatCM(std::string_view r)
{
    if (r.size() >= 4 && r[2] == '?') {
        switch (r[3]) {
        case 'b': return "Erro cód. bico";
        case 'm': return "Erro caractere modo";
        case 't': return "Erro timeout";
        case 'r': return "Erro resposta";
        default: return std::nullopt;
        }
    }
    if (r.size() < 2)
        return std::nullopt;
    switch (r[1]) {
    case 'M': return "Modo op. bico " + P(r, 3, 4) + " alterado";
    case 'P': return "Preset bico " + P(r, 3, 4) + " aceito";
    case 'U': return "Preço bico " + P(r, 3, 4) + " alterado";
    // The totaliser write's acknowledgement.
    case 'E': return "Encerrante bico " + P(r, 3, 4) + " gravado";
    case 'T':
        // Position 3 "C" or "G" makes a "T" answer a serial number (letter at 3, digits at 6-13);
        // any other "T" answer is a totaliser, with the nozzle at 4-5.
        if (r.size() >= 3 && (r[2] == 'C' || r[2] == 'G'))
            return "Nr.Série: " + P(r, 3, 3) + " - " + P(r, 6, 13);
        return "Enc. bico " + P(r, 4, 5) + ": " + P(r, 6, 13);
    default: return std::nullopt;
    }
}

}  // namespace dvq::legacy
