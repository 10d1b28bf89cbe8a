#pragma once
// A stored fuelling record as the history page shows it: one line of the
// full text, one row of the history grid (and the same row in the grid of its
// nozzle) and, for a doubtful record, entries of the errors list. Rows are the
// grid line form: fields each followed by ";".
//
// Body positions (the characters between "(" and ")"):
//
//     000123 000456 2199 3 A 00B4 04 14 09 30 12 0042 0001234567 00 [tag 1] CS
//     1      7      13   1718 19  23 25 27 29 31 33   37         47  49
//     value  volume price    dur  nozzle day hour minute month address totaliser
//
// The totalisers of a nozzle carry over from one record to the next within a
// read or a load, so the rows are made by one object that keeps them.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::protocol {

// The marks of the "Erro" column.
inline constexpr std::string_view kMarcaDiferenca = "DIF-S1";
// The first record of a nozzle in a read whose totaliser is not its volume.
inline constexpr std::string_view kMarcaInicial = "ENC-IN";
inline constexpr std::string_view kMarcaVazio = "EMP-AB";
inline constexpr std::string_view kMarcaNaoRecebido = "ERR-RX";
inline constexpr std::string_view kMarcaTexto = "STRING";

inline constexpr int kBicosHistorico = 228;

struct LinhaHistorico {
    // "[nnnn] " + the record: the line of the full text.
    std::string memo;
    // The history grid's row; empty when the record is shown in the text only.
    std::string linha;
    // The record's nozzle; its first record in this read asks for the
    // nozzle's own grid (novoBico), named by its code. A decoded record's row
    // goes to that grid too (linhaNoBico).
    std::optional<int> bico;
    bool novoBico = false;
    bool linhaNoBico = false;
    std::string codigoBico;
    // Rows of the errors list ("address;mark;").
    std::vector<std::string> erros;
};

class HistoricoBicos {
public:
    // year: the current year, whose two digits every record's date takes.
    explicit HistoricoBicos(int ano) : ano_(ano) {}

    // Forgets every nozzle: the next record of each is its first.
    void LimpaHistorico();
    void SetAno(int ano) { ano_ = ano; }

    // Record r, read as record number n (also a record line of a log file).
    LinhaHistorico FormatLR(long n, std::string_view r);

    // The row of an erased or never-written record.
    static std::string HistoricoVazio(std::string_view r, long n);
    // The row of a record that did not arrive after the link's retries.
    // The errors list's row for a record that was not received.
    static std::string ErroNaoRecebido(long n);
    static std::string HistoricoErroRX(std::string_view texto, long n);
    // n as exactly four digits: leading zeros added, a longer number cut to
    // its first four digits.
    static std::string Numero4(long n);

private:
    struct Bico {
        bool visto = false;
        double anterior = 0.0;
        double atual = 0.0;
    };

    int ano_;
    std::array<Bico, kBicosHistorico> bicos_{};
};

}  // namespace dvq::protocol
