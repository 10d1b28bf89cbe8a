/*
 * Sorts a configuration reply by marker characters, tested in a fixed order: "C" at position 2,
 * "H" at position 3, "00" at positions 4-5, then "O" at position 3. The first test that matches
 * decides how the reply is read, so this order settles any reply that would fit two of them. Brand
 * letters and wait letters are looked up in fixed tables. Anything that fits no test, or fails its
 * range checks, reads as nothing.
 */
#include "leitura_configuracao.h"

#include "formatos.h"

#include "platform/text/strict_number.h"

namespace dvq::legacy {

namespace {

constexpr std::pair<char, const char*> kMarcas[] = {
    {'8', "8 - G-180"},       {'A', "A - Aspro Develco"}, {'B', "B - Aspro ABL"}, {'C', "C - Compac Agira"},
    {'D', "D - Daruma"},      {'E', "E - Eletrogas"},     {'F', "F - Falha"},     {'G', "G - Gilbarco"},
    {'K', "K - Compac Knox"}, {'L', "L - Galileu"},       {'M', "M - Minnow/Mec"}, {'N', "N - Millenium"},
    {'P', "P - Pignone"},     {'R', "R - Rifran"},        {'S', "S - Sulzer"},    {'T', "T - Tokheim"},
    {'W', "W - Wayne"},       {'r', "r - Real Tec"},
};

std::string P(std::string_view r, std::size_t de, std::size_t ate) { return Posicoes(r, de, ate); }

// The wait letters: "E" 2 s, "C" the dial tone, "D" 30 s.
std::optional<std::string> Espera(char c)
{
    switch (c) {
    case 'E': return "2 Segundos";
    case 'C': return "Sinal de linha";
    case 'D': return "30 Segundos";
    default: return std::nullopt;
    }
}

}  // namespace

std::string TextoMarca(char letra)
{
    for (const auto& [l, texto] : kMarcas)
        if (l == letra)
            return texto;
    return std::string(1, letra);
}

LeituraConfiguracao LeConfiguracao(std::string_view r)
{
    if (r.size() >= 11 && r[1] == 'C') {
        // The channel is the digit at position 4; a character that is not a digit falls outside 1
        // to 8, so the reply reads as nothing.
        const int canal = r[3] - '0';
        const auto endereco = platform::text::ParseDecimal(P(r, 8, 9));
        if (canal < 1 || canal > 8 || !endereco || *endereco < 1 || *endereco > 4)
            return {};
        return ConfigBicoLida{canal, int(*endereco), P(r, 6, 7), P(r, 10, 11), TextoMarca(r[4])};
    }
    if (r.size() >= 3 && r[2] == 'H' && r != "(&H)") {
        const std::string reg = P(r, 4, 5);
        RegistroModemLido m;
        m.horario = P(r, 8, 9) + ":" + P(r, 10, 11);
        if (reg == "01") {
            m.registro = 1;
            m.ligado = P(r, 6, 7) != "00";
            // Only the second character of positions 6-7 becomes the flag bits; a character that
            // is not hexadecimal gives no flags.
            m.flags = unsigned(platform::text::ParseHex(P(r, 7, 7)).value_or(0));
            return m;
        }
        if (reg == "11" || reg == "21") {
            m.registro = reg == "11" ? 11 : 21;
            m.ligado = r.size() >= 7 && r[6] == '1';
            return m;
        }
        return {};
    }
    if (P(r, 4, 5) == "00") {
        TelefoneLido t;
        // Scans positions 4 to 11 within the reply: a wait letter stores itself and the character
        // before it as the prefix, "F" is skipped as filler, and any other character joins the
        // number.
        for (std::size_t i = 4; i <= 11 && i <= r.size(); ++i) {
            const char c = r[i - 1];
            if (const auto espera = Espera(c)) {
                t.prefixo = {r[i - 2], *espera};
            } else if (c != 'F') {
                t.telefone += c;
            }
        }
        return t;
    }
    if (r.size() >= 3 && r[2] == 'O' && P(r, 2, 5) != "SOFT") {
        DiscagemLida d{P(r, 7, 8), P(r, 9, 10), {}};
        for (std::size_t i = 4; i <= 10 && i <= r.size(); ++i)
            if (const auto espera = Espera(r[i - 1]))
                d.prefixo = {r[i - 2], *espera};
        return d;
    }
    return {};
}

}  // namespace dvq::legacy
