/*
 * Builds the text lines shown after a terminal command: a title, a rule of 21 dashes, then detail
 * lines chosen by command type and by the reply's length and letters. Positions are 1-based
 * through trecho and letra, so an out-of-range read gives empty text or '\0' instead of throwing.
 */
#include "dvq/protocol/command_report.h"

namespace dvq::protocol {

namespace {

using Linhas = std::vector<std::string>;

const std::string kTraco(21, '-');

// Characters first..last, 1-based, of what the text holds of them.
std::string trecho(std::string_view text, std::size_t first, std::size_t last)
{
    // A start of 0, or past the end, gives empty text. An end past the text is clipped by substr,
    // so trecho("(TG99", 3, 3) is "G".
    if (first == 0 || first > text.size())
        return {};
    return std::string(text.substr(first - 1, last - first + 1));
}

char letra(std::string_view text, std::size_t position)
{
    // '\0' for an out-of-range position makes any comparison with a real letter fail.
    return position >= 1 && position <= text.size() ? text[position - 1] : '\0';
}

// For 'm', the mode character at position 6 of the command is appended. An unknown letter gives
// empty text, which callers replace with their own "unknown" line.
std::string textoErro(char codigo, std::string_view comando)
{
    switch (codigo) {
    case 't': return "Erro : TIMEOUT";
    case 'm': return "Erro : MODO: " + trecho(comando, 6, 6);
    case 'b': return "Erro : Código de bico";
    case 'r': return "Erro : Resposta da bomba";
    default: return {};
    }
}

// Echoes the raw command and reply under the title.
Linhas trocado(std::string_view titulo, std::string_view comando, std::string_view resposta)
{
    return {std::string(titulo), kTraco, "Comando : " + std::string(comando),
            "Resposta: " + std::string(resposta)};
}

Linhas numeroSerie(std::string_view comando, std::string_view resposta)
{
    // Only a 16-character reply starting "(TG99" is shown, with its type letter at 3 and serial
    // characters 6–13. Anything else is reported as a communication error.
    if (resposta.size() == 16 && resposta.substr(0, 5) == "(TG99")
        return {"Comando Serie", kTraco, "Tipo  : " + trecho(resposta, 3, 3), "Série : " + trecho(resposta, 6, 13)};
    return trocado("Erro de comunicação", comando, resposta);
}

Linhas totais(std::string_view comando, std::string_view resposta)
{
    // A 16- or 18-character reply needs 'T' at 2. It shows the nozzle at 4–5 and the totals from 6
    // to three before the end, which is 6–13 for 16 characters.
    if (resposta.size() == 16 || resposta.size() == 18) {
        if (letra(resposta, 2) != 'T')
            return trocado("Erro de comunicação", comando, resposta);
        return {"Totais", kTraco, "Bico   : " + trecho(resposta, 4, 5),
                "Totais : " + trecho(resposta, 6, resposta.size() - 3)};
    }
    // Other lengths are errors. Only a five-character reply carries an error letter, at 4.
    Linhas linhas{"Erro no comando", kTraco, "Bico : " + trecho(comando, 4, 5)};
    std::string erro = resposta.size() == 5 ? textoErro(letra(resposta, 4), comando) : std::string();
    linhas.push_back(erro.empty() ? "Erro desconhecido" : erro);
    return linhas;
}

Linhas aceite(std::string_view comando, std::string_view resposta)
{
    // The reply must be five characters long, and its letter at 2 must echo the command's letter
    // at 3.
    if (resposta.size() != 5 || letra(resposta, 2) != letra(comando, 3))
        return {"Erro no Comando", kTraco, "Comando  : " + std::string(comando),
                "Resposta : " + std::string(resposta)};
    // The reply's 3–4 matching the command's nozzle at 4–5 means success, and the mode is taken
    // from command position 6.
    if (trecho(resposta, 3, 4) == trecho(comando, 4, 5))
        return {"Comando OK", kTraco, "Bico : " + trecho(resposta, 3, 4), "Modo : " + trecho(comando, 6, 6)};
    Linhas linhas{"Erro no comando", kTraco, "Bico : " + trecho(comando, 4, 5)};
    std::string erro = textoErro(letra(resposta, 4), comando);
    // An unknown error letter shows the reply's fifth character instead.
    linhas.push_back(erro.empty() ? "Erro desconhecido: " + trecho(resposta, 5, 5) : erro);
    return linhas;
}

}  // namespace

std::vector<std::string> RelatorioComando(TipoTerminal tipo, std::string_view comando,
                                          std::string_view resposta)
{
    switch (tipo) {
    case TipoTerminal::Totais: return totais(comando, resposta);
    case TipoTerminal::Modo:
    case TipoTerminal::Preset:
    case TipoTerminal::PrecoUnitario: return aceite(comando, resposta);
    case TipoTerminal::Manual: return trocado("Comando Manual", comando, resposta);
    case TipoTerminal::GravaTotais:
    case TipoTerminal::FatorMultiplicador: return trocado("Comando Gravação", comando, resposta);
    case TipoTerminal::NumeroSerie: return numeroSerie(comando, resposta);
    }
    // Reached only for a value outside the listed terminal types.
    return {};
}

}  // namespace dvq::protocol
