/*
 * Turns the lines of a log into analysed events, records and a combined listing, and checks each
 * record's totaliser against the last one seen for the same code. TabelaEncerrantes keeps the last
 * totaliser and date per code in fixed slots. FormatLR reads the previous values from it before
 * overwriting them, so records must be analysed in log order. FormatLE builds event text from a
 * raw block. AnalizaLog parses lines already saved as text, using RemoveEspacos and GetField to
 * pick out space-separated fields and FormatLR for each record. The Cabecalho methods give the
 * headings AnalizaLog recognises.
 */
#include "analisador_log.h"

#include "formatos.h"

#include "platform/text/decimal_text.h"
#include "platform/text/strict_number.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace dvq::legacy {

namespace {

// Callers give each field by its first and last position, as P(r, 13, 13) for a single decimal
// digit shows.
std::string P(std::string_view r, std::size_t de, std::size_t ate) { return Posicoes(r, de, ate); }

bool Digitos(std::string_view s)
{
    // False on empty text, so a missing field never counts as a number.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Integer digits "," decimal digits, digits only: the record's number fields.
std::optional<double> Numero(std::string_view inteiro, std::string_view decimais)
{
    // A sign, space or other non-digit gives no value. "00012345" and "67" become 12345.67 through
    // the comma-joined text.
    if (!Digitos(inteiro) || !Digitos(decimais))
        return std::nullopt;
    return platform::text::StrToFloat(std::string(inteiro) + "," + std::string(decimais));
}

std::optional<Data> DataValida(int ano, std::string_view dia, std::string_view mes)
{
    const auto d = platform::text::ParseDecimal(dia);
    const auto m = platform::text::ParseDecimal(mes);
    // The text must be digits only, the month 1 to 12 and the day at least 1.
    if (!Digitos(dia) || !Digitos(mes) || !d || !m || *m < 1 || *m > 12 || *d < 1)
        return std::nullopt;
    static constexpr int kDias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 keeps 29 February; 1900 allows only 28.
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    const int maximo = *m == 2 && !bissexto ? 28 : kDias[*m - 1];
    if (*d > maximo)
        return std::nullopt;
    return Data{ano, int(*m), int(*d)};
}

std::string Quatro(int n)
{
    std::string s = std::to_string(n);
    // 7 gives "0007", while 12345 stays as it is.
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

const std::string kTracos(65, '-');

}  // namespace

// --- the continuity table ----------------------------------------------------

int TabelaEncerrantes::LeEncerrante(std::string_view codigo) const
{
    // Returns the 1-based slot, or 0 when absent. Empty slots never match, not even an empty code.
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[i].codigo.empty() && slots_[i].codigo == codigo)
            return i + 1;
    return 0;
}

double TabelaEncerrantes::Encerrante(std::string_view codigo) const
{
    const int slot = LeEncerrante(codigo);
    // Unknown codes read as 0, which FormatLR treats as no previous totaliser.
    return slot ? slots_[slot - 1].encerrante : 0;
}

std::optional<Data> TabelaEncerrantes::DataDe(std::string_view codigo) const
{
    const int slot = LeEncerrante(codigo);
    return slot ? slots_[slot - 1].data : std::nullopt;
}

void TabelaEncerrantes::SalvaEncerrante(std::string_view codigo, std::string_view encerrante,
                                        std::string_view diaMes, int ano)
{
    // An existing code keeps its slot and a new one takes the first free slot. When none is free,
    // nothing is saved.
    int slot = LeEncerrante(codigo);
    if (slot == 0) {
        const auto livre = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.codigo.empty(); });
        if (livre == slots_.end())
            return;
        slot = int(livre - slots_.begin()) + 1;
    }
    Slot& s = slots_[slot - 1];
    s.codigo = std::string(codigo);
    // Eight integer digits then two decimals, so "0001234567" stores 12345.67. Text that is not
    // digits, an empty string included, stores -1.
    s.encerrante = Numero(encerrante.substr(0, 8), encerrante.size() > 8 ? encerrante.substr(8, 2) : "").value_or(-1);
    // diaMes is "dd/mm". A month of "00" is read as 01 so the date can still be valid.
    std::string mes(diaMes.size() >= 5 ? diaMes.substr(3, 2) : "");
    if (mes == "00")
        mes = "01";
    s.data = DataValida(ano, diaMes.substr(0, 2), mes);
}

// Emptied slots make the next record of each code an initial reading.
void TabelaEncerrantes::Limpa() { slots_.fill({}); }

// --- events and records --------------------------------------------------------

TipoEvento AnalisadorLog::TipoDoBloco(int bloco)
{
    // Blocks up to 4 are On, up to 8 Off, up to 12 Wdt, and anything higher Mem.
    return bloco <= 4 ? TipoEvento::On : bloco <= 8 ? TipoEvento::Off : bloco <= 12 ? TipoEvento::Wdt : TipoEvento::Mem;
}

EventoAnalisado AnalisadorLog::FormatLE(int bloco, std::string_view r) const
{
    static constexpr const char* kSeparadores[] = {"/", " ", ":", "   "};
    std::string tempos;
    // Sixteen two-character fields from position 2, each group of four written as "aa/bb cc:dd
    // ".
    for (int k = 0; k < 16; ++k)
        tempos += P(r, 2 + 2 * k, 3 + 2 * k) + kSeparadores[k % 4];
    const TipoEvento tipo = TipoDoBloco(bloco);
    static constexpr const char* kAll[] = {"]   ON   ", "]   OFF  ", "]   WDT  ", "]   MEM  "};
    const std::string numero = (bloco < 10 ? "0" : "") + std::to_string(bloco);
    EventoAnalisado e{tipo, {}, "[" + numero + kAll[int(tipo)] + tempos};
    // Only On and Off get a label in the list form.
    e.lista = tipo == TipoEvento::On ? "ON  :" + tempos : tipo == TipoEvento::Off ? "OFF :" + tempos : tempos;
    return e;
}

RegistroAnalisado AnalisadorLog::FormatLR(int n, std::string_view r)
{
    RegistroAnalisado a;
    a.numero = n;
    const std::string numero = Quatro(n);
    a.all = "[" + numero + "]   " + std::string(r);
    // An all-zero record, or one not 52 or 34 long, gives zero columns, leaves the table alone and
    // reports no error.
    if (r == "(" + std::string(50, '0') + ")" || (r.size() != 52 && r.size() != 34)) {
        a.linha = {std::to_string(n), "00", "000000", "000000", "0000", "00/00", "00:00", "0000", "0", "0", "0", "", ""};
        return a;
    }
    const std::string codigo = P(r, 24, 25);
    std::string volumeTexto;
    std::optional<double> volume = 0.0;
    // Character 18 sets the volume's layout: 'A' 4+2 digits, 'E' or 'F' 3+3, '5' 5+1. Any other
    // leaves the volume 0 and its text empty.
    switch (r[18]) {
    case 'A': volume = Numero(P(r, 8, 11), P(r, 12, 13)); volumeTexto = P(r, 8, 11) + "," + P(r, 12, 13); break;
    case 'E':
    case 'F': volume = Numero(P(r, 8, 10), P(r, 11, 13)); volumeTexto = P(r, 8, 10) + "," + P(r, 11, 13); break;
    case '5': volume = Numero(P(r, 8, 12), P(r, 13, 13)); volumeTexto = P(r, 8, 12) + "," + P(r, 13, 13); break;
    default: break;
    }
    double atual = Numero(P(r, 38, 45), P(r, 46, 47)).value_or(-1);
    // A volume that is not digits leaves nothing to check the totaliser with.
    const bool erroCaractere = !volume;
    // atual becomes 0, not -1, so the branch below still compares and saves the record's totaliser
    // text.
    if (erroCaractere) {
        volume = 0.0;
        atual = 0;
    }
    // Character 17 '3' means one integer digit and three decimals; otherwise two and two.
    const std::string preco = r[17] == '3' ? P(r, 14, 14) + "," + P(r, 15, 17) : P(r, 14, 15) + "," + P(r, 16, 17);
    // Read before SalvaEncerrante below overwrites this code's slot.
    const double anterior = tabela_.Encerrante(codigo);
    const auto dataAnterior = tabela_.DataDe(codigo);
    const std::string dia = P(r, 26, 27), mes = P(r, 32, 33);
    const auto data = DataValida(ano_, dia, mes);
    // Example: previous 1000, volume 25.5 and current 1025 give 1025.5 and a difference of 0.5,
    // shown as "0". A current of 1010 gives 15.5 and "Erro Dif.".
    const double calculado = anterior + *volume;
    double diferenca = 0;
    if (atual != -1) {
        diferenca = calculado - atual;
        tabela_.SalvaEncerrante(codigo, P(r, 38, 47), dia + "/" + mes, ano_);
    } else {
        // Stores -1, which the next record of this code reads as its previous total.
        tabela_.SalvaEncerrante(codigo, "", dia + "/" + mes, ano_);
        a.erros.push_back(numero + " - Erro Mem.");
    }
    const auto tempo = platform::text::ParseHex(P(r, 20, 23));
    std::string dif;
    // No previous total takes precedence over a memory error. The difference is cut toward zero,
    // so -0.9 shows as "0".
    if (anterior == 0)
        dif = "Enc.Inicial";
    else if (atual == -1)
        dif = "Erro Memoria";
    else
        dif = std::to_string(static_cast<long long>(std::trunc(diferenca)));
    a.linha = {std::to_string(n),
               codigo,
               P(r, 2, 5) + "," + P(r, 6, 7),
               volumeTexto,
               preco,
               dia + "/" + mes,
               P(r, 28, 29) + ":" + P(r, 30, 31),
               tempo ? std::to_string(*tempo) : P(r, 20, 23),
               platform::text::FloatToStr(anterior),
               platform::text::FloatToStr(atual),
               platform::text::FloatToStr(calculado),
               dif,
               erroCaractere ? "CHR" : ""};
    // With no previous total, the difference is the volume minus the current total, reported as "
    // - Inicial".
    if (diferenca > 10 || diferenca < -10)
        a.erros.push_back(numero + (anterior != 0 ? " - Erro Dif." : " - Inicial"));
    // Only when both dates are valid.
    if (data && dataAnterior && *data < *dataAnterior)
        a.erros.push_back(numero + " - Data Ant.");
    return a;
}

// --- saved lists ----------------------------------------------------------------

std::vector<std::string> AnalisadorLog::CabecalhoEnderecos()
{
    // AnalizaLog matches this heading once it is trimmed and uppercased.
    return {kTracos, "                   INICIO DA LEITURA DE ENDERECOS                ", kTracos};
}

std::vector<std::string> AnalisadorLog::CabecalhoRegistros()
{
    return {kTracos, "                     INICIO DA LEITURA DE REGISTROS              ", kTracos};
}

std::vector<std::string> AnalisadorLog::CabecalhoConfiguracoes()
{
    return {kTracos, "                        LEITURA DE CONFIGURACOES                 ", kTracos};
}

std::string RemoveEspacos(std::string_view t)
{
    // Trims spaces only; text of nothing but spaces gives an empty string.
    const auto b = t.find_first_not_of(' ');
    if (b == std::string_view::npos)
        return {};
    return std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
}

std::string GetField(int n, std::string_view linha)
{
    // Fields are 1-based runs of non-spaces, so GetField(2, "  [01]  ON x") gives "ON". An n of 0
    // or past the last field gives an empty string.
    int k = 0;
    std::size_t i = 0;
    while (i < linha.size()) {
        while (i < linha.size() && linha[i] == ' ')
            ++i;
        if (i >= linha.size())
            break;
        const std::size_t fim = std::min(linha.find(' ', i), linha.size());
        if (++k == n)
            return std::string(linha.substr(i, fim - i));
        i = fim;
    }
    return {};
}

Analise AnalisadorLog::AnalizaLog(const std::vector<std::string>& linhas)
{
    auto maiusculas = [](std::string s) {
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    Analise an;
    for (const std::string& linha : linhas) {
        // The first empty line ends the analysis.
        if (linha.empty())
            break;
        const std::string limpa = maiusculas(RemoveEspacos(linha));
        const std::string tipo = maiusculas(GetField(2, linha));
        // The tests run in this order, and a line that matches none is dropped.
        if (linha.rfind("---", 0) == 0) {
            an.all.push_back(kTracos);
        } else if (limpa == "INICIO DA LEITURA DE ENDERECOS" || limpa == "INICIO DA LEITURA DE ENDEREÇOS") {
            an.all.push_back("                     INICIO DA LEITURA DE ENDEREÇOS");
        } else if (limpa == "INICIO DA LEITURA DE REGISTROS") {
            an.all.push_back("                     INICIO DA LEITURA DE REGISTROS");
        } else if (limpa == "LEITURA DE CONFIGURACOES") {
            an.all.push_back("                         LEITURA DE CONFIGURACOES");
        } else if (tipo == "ON" || tipo == "OFF" || tipo == "WDT" || tipo == "MEM") {
            std::string lista, all;
            for (int k = 0; k < 4; ++k) {
                const std::string par = GetField(3 + 2 * k, linha) + " " + GetField(4 + 2 * k, linha);
                lista += (k ? " - " : "") + par;
                all += (k ? "   " : "") + par;
            }
            const TipoEvento t = tipo == "ON" ? TipoEvento::On : tipo == "OFF" ? TipoEvento::Off
                                                : tipo == "WDT"               ? TipoEvento::Wdt
                                                                              : TipoEvento::Mem;
            const std::string rotulo = tipo == "ON" ? "ON  : " : tipo + " : ";
            an.eventos.push_back({t, rotulo + lista, GetField(1, linha) + "  " + tipo + (tipo == "ON" ? "    " : "   ") + all});
            an.all.push_back(an.eventos.back().all);
        } else if (maiusculas(GetField(1, linha)) == "[CONF]") {
            an.all.push_back(linha);
        } else if (linha.size() >= 6 && linha[0] == '[' && linha[5] == ']') {
            const auto abre = linha.find('(');
            const auto n = platform::text::ParseDecimal(linha.substr(1, 4));
            if (abre == std::string::npos || !n)
                continue;
            // FormatLR updates the table, which is never cleared here, so totals carry over from
            // earlier calls until Limpa.
            an.registros.push_back(FormatLR(int(*n), std::string_view(linha).substr(abre)));
            an.all.push_back(an.registros.back().all);
        }
    }
    return an;
}

}  // namespace dvq::legacy
