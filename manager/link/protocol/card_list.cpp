/*
 * Converts card memory entries between decoded slots, semicolon-terminated list lines, card-file
 * lines and write commands. LinhaDoSlot turns a slot into a list line, and CartaoDaLinha parses
 * such a line into a LinhaCartao. ComandoGravaLinha builds the write command from a LinhaCartao.
 * LinhaArquivoCartao and CartaoDoArquivo save and load the file form, which has no position field.
 * A card's pair is a flags hex digit (bit 2 for liberaBomba, 4 for apenasTurnos, 8 for lavagem)
 * followed by a type hex digit from 1 to 15; "0F" is the full-control card.
 */
#include "dvq/protocol/card_list.h"

#include "dvq/protocol/commands.h"
#include "platform/text/strict_number.h"

#include <vector>

namespace dvq::protocol {

namespace {

// Index 0 is empty, so a type of 0 has no name.
constexpr std::string_view kNomes[16] = {
    "", "TAG Veículo", "TAG Máquina de lavar", "Reservado", "Cliente Nível 1", "Cliente Nível 2",
    "Cliente Nível 3", "Funcionário Nível 1", "Funcionário Nível 2", "Funcionário Nível 3",
    "Funcionário Nível 4", "Funcionário Nível 5", "Funcionário Nível 6", "Gerente Nível 1",
    "Gerente Nível 2", "Controle Total",
};

std::optional<int> hexDigit(char c)
{
    const auto value = platform::text::ParseHex(std::string_view(&c, 1));
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

// Only text followed by ";" counts as a field, and at most maximo fields are taken. For example,
// "a;;b" gives {"a", ""}. Empty fields are kept.
std::vector<std::string_view> campos(std::string_view linha, std::size_t maximo)
{
    // The text after the last ";" is not a field.
    std::vector<std::string_view> result;
    std::size_t inicio = 0;
    while (result.size() < maximo) {
        const auto fim = linha.find(';', inicio);
        if (fim == std::string_view::npos)
            break;
        result.push_back(linha.substr(inicio, fim - inicio));
        inicio = fim + 1;
    }
    return result;
}

// "0830" becomes "08:30".
std::string horarioDoSlot(std::string_view hhmm)
{
    return std::string(hhmm.substr(0, 2)) + ":" + std::string(hhmm.substr(2, 2));
}

}  // namespace

std::string_view NomeTipoCartao(int tipo)
{
    return tipo >= 1 && tipo <= 15 ? kNomes[tipo] : std::string_view{};
}

// '4' gives "4 - Cliente Nível 1". A non-hex character, or '0', gives for example "x -
// Desconhecido".
std::string TextoTipoCartao(char tipo)
{
    const auto valor = hexDigit(tipo);
    const std::string_view nome = valor ? NomeTipoCartao(*valor) : std::string_view{};
    return std::string(1, tipo) + " - " + (nome.empty() ? std::string("Desconhecido") : std::string(nome));
}

// Reads up to seven fields: position, code, the pair and its name, then four times.
LinhaCartao CartaoDaLinha(std::string_view linha)
{
    const auto f = campos(linha, 7);
    const auto campo = [&f](std::size_t i) { return i < f.size() ? std::string(f[i]) : std::string(); };
    LinhaCartao cartao;
    cartao.posicao = campo(0);
    cartao.codigo = campo(1);
    const std::string tipo = campo(2);
    // The full-control card sets liberaBomba and apenasTurnos and reads no times.
    if (tipo.substr(0, 2) == "0F") {
        cartao.tipo = TextoTipoCartao('F');
        cartao.liberaBomba = cartao.apenasTurnos = true;
        return cartao;
    }
    // With fewer than two characters, the type stays empty and every mark stays false.
    if (tipo.size() < 2)
        return cartao;
    // A flags digit that is not hex counts as 0. For example, "6A" gives flags 6, which sets bits
    // 2 and 4: liberaBomba and apenasTurnos, no lavagem.
    const int flags = hexDigit(tipo[0]).value_or(0);
    cartao.tipo = TextoTipoCartao(tipo[1]);
    cartao.liberaBomba = (flags & 2) != 0;
    cartao.apenasTurnos = (flags & 4) != 0;
    cartao.lavagem = (flags & 8) != 0;
    // The four times are kept only for shift-only or washing cards.
    if (cartao.apenasTurnos || cartao.lavagem) {
        for (std::size_t i = 0; i < 4; ++i)
            cartao.horarios[i] = campo(3 + i);
    }
    return cartao;
}

// A slot at the end of memory or a free slot gives no line.
std::optional<std::string> LinhaDoSlot(int posicao, const TSlotCartao& slot)
{
    if (slot.FimDaMemoria() || slot.Livre())
        return std::nullopt;
    std::string posicaoTexto = std::to_string(posicao);
    // The position is zero-padded to six digits, so 42 becomes "000042"; longer numbers stay as
    // they are.
    posicaoTexto.insert(0, posicaoTexto.size() < 6 ? 6 - posicaoTexto.size() : 0, '0');
    // substr(4) drops the "X - " prefix of TextoTipoCartao and leaves just the name. Each time
    // then follows as "HH:MM;".
    std::string linha = posicaoTexto + ";" + slot.codigo + ";" + slot.flags + slot.tipo + " - " +
                        TextoTipoCartao(slot.tipo).substr(4) + ";";
    for (const std::string& hhmm : slot.horarios)
        linha += horarioDoSlot(hhmm) + ";";
    return linha;
}

// A free position shows a zero code and a type of sixteen dashes, with every mark false.
LinhaCartao CartaoLivre(int posicao)
{
    LinhaCartao cartao;
    cartao.posicao = std::to_string(posicao);
    cartao.posicao.insert(0, cartao.posicao.size() < 6 ? 6 - cartao.posicao.size() : 0, '0');
    cartao.codigo = std::string(16, '0');
    cartao.tipo = std::string(16, '-');
    return cartao;
}

char DigitoFlags(const LinhaCartao& cartao)
{
    return DigitoFlagsCartao(cartao.liberaBomba, cartao.apenasTurnos, cartao.lavagem);
}

// "08:30" becomes "0830". An empty time, or "--:--" (which becomes "----"), is sent as "0000".
std::string HorarioParaComando(std::string_view horario)
{
    std::string hhmm;
    for (char c : horario)
        if (c != ':')
            hhmm.push_back(c);
    if (hhmm.empty() || hhmm == "----")
        return "0000";
    return hhmm;
}

// The first character of tipo is the type digit. A missing or non-hex type gives no command.
std::optional<std::string> ComandoGravaLinha(const LinhaCartao& cartao)
{
    if (cartao.tipo.empty() || !hexDigit(cartao.tipo[0]))
        return std::nullopt;
    std::array<std::string, 4> horarios;
    for (std::size_t i = 0; i < 4; ++i)
        horarios[i] = HorarioParaComando(cartao.horarios[i]);
    // The full-control card always goes as "0F", whatever its marks.
    const char flags = cartao.tipo[0] == 'F' ? '0' : DigitoFlags(cartao);
    return ComandoGravaCartao(flags, cartao.tipo[0], cartao.codigo,
                              {horarios[0], horarios[1], horarios[2], horarios[3]});
}

// The file form is code;pair and name;four times; with no position. The pair is rebuilt from the
// marks.
std::string LinhaArquivoCartao(const LinhaCartao& cartao)
{
    std::string linha = cartao.codigo + ";" + DigitoFlags(cartao) + cartao.tipo + ";";
    for (const std::string& horario : cartao.horarios)
        linha += horario + ";";
    return linha;
}

// The line needs a 16-hex-digit code and a second field that starts with two hex digits. A "-----"
// position is then put in front so CartaoDaLinha can parse it.
std::optional<LinhaCartao> CartaoDoArquivo(std::string_view linha)
{
    const auto f = campos(linha, 2);
    if (f.size() < 2 || !CodigoCartaoValido(f[0]) || f[1].size() < 2 || !hexDigit(f[1][0]) || !hexDigit(f[1][1]))
        return std::nullopt;
    return CartaoDaLinha("-----;" + std::string(linha));
}

// Types 3 and 7–12 share one rule, types 4–6 and 13–14 share another, and types 1, 2 and 15 each
// have their own. Any other value gets the default rule.
RegraTipoCartao RegraDoTipo(int tipo)
{
    switch (tipo) {
    case 1: return {false, false, true, false};
    case 2: return {false, false, false, true};
    case 3:
    case 7: case 8: case 9: case 10: case 11: case 12: return {true, true, false, false};
    case 4: case 5: case 6:
    case 13: case 14: return {true, false, false, false};
    case 15: return {false, false, true, true};
    default: return {};
    }
}

// Type 15 is always "0F". For client types 4–6 the apenasTurnos mark is dropped before the flags
// digit is formed. The type digit is the low hex nibble.
std::string ParCartao(int tipo, bool liberaBomba, bool apenasTurnos, bool lavagem)
{
    constexpr std::string_view kHex = "0123456789ABCDEF";
    if (tipo == 15)
        return "0F";
    const bool cliente = tipo >= 4 && tipo <= 6;
    return {DigitoFlagsCartao(liberaBomba, apenasTurnos && !cliente, lavagem), kHex[tipo & 0xF]};
}

// The code must be exactly sixteen hex digits.
bool CodigoCartaoValido(std::string_view codigo)
{
    return codigo.size() == 16 && platform::text::ParseHex(codigo).has_value();
}

}  // namespace dvq::protocol
