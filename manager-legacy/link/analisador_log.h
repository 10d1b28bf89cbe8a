#pragma once
// The log analyser: the controller's event blocks and stored fuelling records
// turned into the reader's lists and grid rows, with the continuity of each
// nozzle's totaliser checked against the previous record of that nozzle; and
// a saved list read back and analysed the same way.
//
// A stored record, positions from "(" as 1:
//     ( 012345 000678 1234 3 A 0130 04 14 1230 12 0000 0001234567 00 cs )
//       total  volume ppl  | | time nz dd hhmm mo addr totaliser
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::legacy {

struct Data {
    int ano = 0;
    int mes = 0;
    int dia = 0;
    friend auto operator<=>(const Data&, const Data&) = default;
};

// The totaliser continuity table: one slot per nozzle code met.
class TabelaEncerrantes {
public:
    static constexpr int kSlots = 128;

    // The slot (1 to 128) holding the code; 0 when none does.
    int LeEncerrante(std::string_view codigo) const;
    // The totaliser and date of the code's last record; 0 and no date for a
    // code not met.
    double Encerrante(std::string_view codigo) const;
    std::optional<Data> DataDe(std::string_view codigo) const;
    // totaliser: 10 digits, 8 integer and 2 decimal (-1 when they are not
    // digits); diaMes "dd/MM" (a month "00" counts as "01"). The code's slot,
    // else the first free one; nothing when all are taken by other codes.
    void SalvaEncerrante(std::string_view codigo, std::string_view encerrante, std::string_view diaMes, int ano);
    // Every slot free again: codes, totalisers and dates.
    void Limpa();

private:
    struct Slot {
        std::string codigo;
        double encerrante = 0;
        std::optional<Data> data;
    };
    std::array<Slot, kSlots> slots_{};
};

enum class TipoEvento { On, Off, Wdt, Mem };

// The grid's columns.
inline constexpr int kColunasLog = 13;
using LinhaLog = std::array<std::string, kColunasLog>;

struct RegistroAnalisado {
    int numero = 0;
    LinhaLog linha;
    std::string all;                 // the line of the ALL list
    std::vector<std::string> erros;  // lines of the error list
};

struct EventoAnalisado {
    TipoEvento tipo;
    std::string lista;  // the line of its kind's list
    std::string all;
};

// What an analysis of a saved list gives.
struct Analise {
    std::vector<std::string> all;
    std::vector<EventoAnalisado> eventos;
    std::vector<RegistroAnalisado> registros;
};

class AnalisadorLog {
public:
    // `ano`: the computer's current year, which the records lack.
    explicit AnalisadorLog(int ano) : ano_(ano) {}

    TabelaEncerrantes& Tabela() { return tabela_; }

    // Event block 1 to 15: its kind is by block (1-4 on, 5-8 off, 9-12
    // watchdog, 13-15 memory).
    static TipoEvento TipoDoBloco(int bloco);
    EventoAnalisado FormatLE(int bloco, std::string_view resposta) const;
    RegistroAnalisado FormatLR(int numero, std::string_view resposta);

    // The saved list's lines, up to the first empty one.
    Analise AnalizaLog(const std::vector<std::string>& linhas);

    // The reader's header lines of the ALL list.
    static std::vector<std::string> CabecalhoEnderecos();
    static std::vector<std::string> CabecalhoRegistros();
    static std::vector<std::string> CabecalhoConfiguracoes();

private:
    int ano_;
    TabelaEncerrantes tabela_;
};

// The n-th blank-separated word (from 1); empty when there is none.
std::string GetField(int n, std::string_view linha);
std::string RemoveEspacos(std::string_view texto);

}  // namespace dvq::legacy
