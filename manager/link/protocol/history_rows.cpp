/*
 * Turns history records read from the controller into ";"-separated grid rows, one FormatLR call
 * per record. An erased or never-written slot gets a placeholder row, and a record that fails its
 * checksum gets only its memo. A record whose fields do not decode gets its raw fields marked as
 * text. Each decoded record is checked against a per-nozzle running totaliser kept in bicos_: its
 * volume plus the nozzle's previous totaliser should match the totaliser it reports.
 * LimpaHistorico is called before a new read so that each nozzle's first record starts from zero.
 */
#include "dvq/protocol/history_rows.h"

#include "dvq/protocol/field.h"
#include "dvq/protocol/frame.h"
#include "platform/text/decimal_text.h"
#include "platform/text/strict_number.h"

#include <cstdio>

namespace dvq::protocol {

namespace {

using platform::text::FloatToStr;
using platform::text::FormatFixed;
using platform::text::ParseDigits;
using platform::text::ParseHex;
using platform::text::StrToFloat;

// Body position k is character k + 1 of the record; a field the record does
// not hold is empty, so a short text still gives its raw row.
std::string corpo(std::string_view r, std::size_t posicao, std::size_t largura)
{
    const auto campo = Campo(r, posicao + 1, largura);
    return campo ? std::string(*campo) : std::string();
}

// Keeps only the last two digits, so year 2025 gives "25" and 7 gives "07".
std::string doisDigitos(unsigned long v)
{
    char texto[8];
    std::snprintf(texto, sizeof texto, "%02lu", v % 100);
    return texto;
}

// Pads on the right only; a longer text is returned whole.
std::string alinhaEsquerda(std::string texto, std::size_t largura)
{
    if (texto.size() < largura)
        texto.append(largura - texto.size(), ' ');
    return texto;
}

bool bissexto(int ano) { return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0; }

int diasDoMes(int mes, int ano)
{
    static constexpr int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // mes must be 1..12 to index the table; the caller tests the month range before asking for its
    // days.
    return mes == 2 && bissexto(ano) ? 29 : kDias[mes - 1];
}

// A never-written slot reads as zeros throughout, and zeros carry a good
// checksum; an erased one starts with "FFFFFF".
bool registroVazio(std::string_view r)
{
    if (corpo(r, 1, 6) == "FFFFFF")
        return true;
    // The size test comes before the substr below so that a body always lies between the first and
    // last characters.
    if (r.size() < 4 || !CheckResposta(r))
        return false;
    const std::string_view body = r.substr(1, r.size() - 2);
    return body.find_first_not_of('0') == std::string_view::npos;
}

struct Decodificado {
    std::string precoUnitario, volume, valor, data, duracao, calculado, diferenca, marca, tag;
    double atual = 0.0;
};

}  // namespace

void HistoricoBicos::LimpaHistorico()
{
    for (Bico& bico : bicos_)
        bico.visto = false;
}

// A negative number prints as "0000", and more than four digits keeps the leading four: 12345
// gives "1234", 7 gives "0007".
std::string HistoricoBicos::Numero4(long n)
{
    std::string digitos = std::to_string(n < 0 ? 0 : n);
    if (digitos.size() > 4)
        return digitos.substr(0, 4);
    return std::string(4 - digitos.size(), '0') + digitos;
}

std::string HistoricoBicos::HistoricoVazio(std::string_view r, long n)
{
    return Numero4(n) + ";FF;" + corpo(r, 7, 6) + ";" + corpo(r, 1, 6) + ";" + corpo(r, 13, 4) + ";;" +
           corpo(r, 19, 4) + ";;;;;" + std::string(kMarcaVazio) + ";" + std::string(r);
}

std::string HistoricoBicos::HistoricoErroRX(std::string_view texto, long n)
{
    return Numero4(n) + ";--;------;------;------;----;----;----------;-;-;-;" + std::string(kMarcaNaoRecebido) +
           ";" + std::string(texto) + ";";
}

std::string HistoricoBicos::ErroNaoRecebido(long n)
{
    return Numero4(n) + ";" + std::string(kMarcaNaoRecebido) + ";";
}

LinhaHistorico HistoricoBicos::FormatLR(long n, std::string_view r)
{
    LinhaHistorico saida;
    saida.memo = "[" + Numero4(n) + "] " + std::string(r);
    if (registroVazio(r)) {
        saida.linha = HistoricoVazio(r, n);
        saida.erros.push_back(Numero4(n) + ";" + std::string(kMarcaVazio) + ";");
        return saida;
    }
    // A record with a bad checksum yields only its memo, with no row and no error line.
    if (!ValidaChecksum(r))
        return saida;

    const std::string endereco = corpo(r, 33, 4);
    const std::string codigo = corpo(r, 23, 2);
    const std::string ano2 = doisDigitos(static_cast<unsigned long>(ano_));
    Decodificado d;
    auto decodifica = [&]() -> bool {
        const auto bico = codigo.size() == 2 ? ParseHex(codigo) : std::nullopt;
        // The nozzle table has one entry per code the controller uses; a
        // code past it is not a nozzle this grid can follow.
        if (!bico || *bico >= kBicosHistorico)
            return false;
        Bico& estado = bicos_[*bico];
        // The first record of a nozzle since LimpaHistorico resets its previous totaliser to zero
        // and sets novoBico. A decode failure after this point leaves the nozzle seen, with that
        // zero as its base.
        if (!estado.visto) {
            estado.anterior = 0.0;
            estado.visto = true;
            saida.novoBico = true;
        }
        saida.bico = static_cast<int>(*bico);
        saida.codigoBico = codigo;

        const auto dia = ParseDigits(corpo(r, 25, 2));
        const auto mes = ParseDigits(corpo(r, 31, 2));
        const auto hora = ParseDigits(corpo(r, 27, 2));
        const auto minuto = ParseDigits(corpo(r, 29, 2));
        // Short-circuit order matters: the month is range-checked before diasDoMes indexes its
        // table with it.
        if (!dia || !mes || !hora || !minuto || *mes < 1 || *mes > 12 || *dia < 1 ||
            *dia > static_cast<unsigned>(diasDoMes(static_cast<int>(*mes), ano_)) || *hora > 23 || *minuto > 59)
            return false;
        d.data = doisDigitos(*dia) + "/" + doisDigitos(*mes) + "/" + ano2 + " " + doisDigitos(*hora) + ":" +
                 doisDigitos(*minuto);

        const auto atual = StrToFloat(corpo(r, 37, 8) + "," + corpo(r, 45, 2));
        const auto duracao = ParseHex(corpo(r, 19, 4));
        if (!atual || !duracao)
            return false;
        d.atual = *atual;
        d.duracao = std::to_string(*duracao);

        const char codigoVolume = Letra(r, 19);
        d.valor = corpo(r, 1, 4) + "," + corpo(r, 5, 2);
        // Volume code 'E' or 'F' splits the volume as three digits and three decimals. 'F' also
        // gives the value three decimals instead of two.
        if (codigoVolume == 'E' || codigoVolume == 'F')
            d.volume = corpo(r, 7, 3) + "," + corpo(r, 10, 3);
        else
            d.volume = corpo(r, 7, 4) + "," + corpo(r, 11, 2);
        if (codigoVolume == 'F')
            d.valor = corpo(r, 1, 3) + "," + corpo(r, 4, 3);
        const auto volume = StrToFloat(d.volume);
        if (!volume || !StrToFloat(d.valor))
            return false;

        if (Letra(r, 18) == '3') {
            const auto preco = StrToFloat(corpo(r, 13, 1) + "," + corpo(r, 14, 3));
            if (!preco)
                return false;
            d.precoUnitario = FormatFixed(*preco, 3);
        } else {
            const auto preco = StrToFloat(corpo(r, 13, 2) + "," + corpo(r, 15, 2));
            if (!preco)
                return false;
            d.precoUnitario = FormatFixed(*preco, 2);
        }

        // Double precision throughout: totalisers reach 10^8 with two
        // decimals, beyond what single precision holds exactly.
        const double calculado = *volume + estado.anterior;
        // For example, volume 10.00 on a previous totaliser of 1000.00 gives 1010.00. A reported
        // 1012.00 leaves -2.00, outside the ±1 tolerance, so the row is marked.
        const double diferenca = calculado - d.atual;
        d.calculado = alinhaEsquerda(FormatFixed(calculado, 2), 8);
        // The shown difference is only the first four characters of the padded figure, so a wider
        // number loses its tail.
        d.diferenca = alinhaEsquerda(FormatFixed(diferenca, 2), 8).substr(0, 4);
        // The first record of a nozzle in a read has nothing before it: a
        // difference there says only where the totaliser stood.
        if (diferenca > 1.0 || diferenca < -1.0)
            d.marca = std::string(saida.novoBico ? kMarcaInicial : kMarcaDiferenca);
        // The tag is taken only from records long enough to hold it; shorter ones leave the column
        // empty.
        if (r.size() >= 61)
            d.tag = corpo(r, 49, 16);
        return true;
    };

    // On failure the row repeats the raw fields at their record positions, with dashes in the
    // computed columns, and is marked as text.
    if (!decodifica()) {
        saida.linha = endereco + ";" + codigo + ";" + corpo(r, 7, 6) + ";" + corpo(r, 1, 4) + ";" +
                      corpo(r, 13, 4) + ";" + corpo(r, 25, 2) + "/" + corpo(r, 31, 2) + "/" + ano2 + " " +
                      corpo(r, 27, 2) + ":" + corpo(r, 29, 2) + ";" + corpo(r, 19, 4) + ";" + corpo(r, 37, 10) +
                      ";------;-----;-----;" + std::string(kMarcaTexto) + ";" + std::string(r) + ";";
        saida.erros.push_back(endereco + ";" + std::string(kMarcaTexto) + ";");
        return saida;
    }

    Bico& estado = bicos_[static_cast<std::size_t>(*saida.bico)];
    saida.linha = endereco + ";" + codigo + ";" + d.precoUnitario + ";" + d.volume + ";" + d.valor + ";" + d.data +
                  ";" + d.duracao + ";" + FloatToStr(estado.anterior) + ";" + FloatToStr(d.atual) + ";" +
                  d.calculado + ";" + d.diferenca + ";" + d.marca + ";" + d.tag + ";" + std::string(r) + ";";
    saida.linhaNoBico = true;
    estado.atual = d.atual;
    // The reported totaliser, not the computed one, becomes the base for the nozzle's next record,
    // so one bad difference does not carry into the rest.
    estado.anterior = d.atual;
    if (!d.marca.empty())
        saida.erros.push_back(endereco + ";" + d.marca + ";");
    return saida;
}

}  // namespace dvq::protocol
