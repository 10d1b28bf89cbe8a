/*
 * Tests HistoricoBicos, which turns each stored record, read by number, into a ';'-separated
 * history row, a memo line and a list of error rows. The object keeps per-nozzle state across
 * FormatLR calls. A record's expected totaliser is the nozzle's previous totaliser plus the
 * record's volume, and a difference past a tolerance is marked. LimpaHistorico drops that state.
 * The year given to the constructor completes the record's date and decides whether that date
 * exists.
 */
#include "dvq/protocol/history_rows.h"

#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dvq::protocol {
namespace {

// The fields of a stored record's body, 48 characters in all.
struct Campos {
    std::string valor = "001234";
    std::string volume = "000567";
    std::string preco = "2199";
    std::string codigos = "3A";   // price decimal code, volume decimal code
    std::string duracao = "00B4";
    std::string bico = "04";
    std::string dia = "14", hora = "09", minuto = "30", mes = "12";
    std::string endereco = "0042";
    std::string totalizador = "0000000567";
    std::string tag;   // 16 characters make the extended record

    // An extended record appends the 16-character tag and six filler characters before framing.
    std::string Registro() const
    {
        std::string body = valor + volume + preco + codigos + duracao + bico + dia + hora + minuto + mes +
                           endereco + totalizador + "00";
        if (!tag.empty())
            body += tag + "000000";
        return AdicionaCheck(body);
    }
};

// Only pieces followed by ';' become cells, so any text after the last ';' is dropped.
std::vector<std::string> Celulas(const std::string& linha)
{
    std::vector<std::string> celulas;
    std::size_t inicio = 0;
    for (std::size_t fim; (fim = linha.find(';', inicio)) != std::string::npos; inicio = fim + 1)
        celulas.push_back(linha.substr(inicio, fim - inicio));
    return celulas;
}

constexpr int kAnoBissexto = 2024;
constexpr int kAnoComum = 2025;

TEST(HistoryRowsTest, DecodedRecordFillsEveryColumn)
{
    HistoricoBicos bicos(kAnoComum);
    const std::string r = Campos{}.Registro();
    // Columns are: address, nozzle, price, volume, value, date, duration in decimal (0xB4 = 180),
    // previous totaliser, read totaliser, expected totaliser padded to eight, difference (expected
    // minus read), mark, tag and raw record.
    const auto linha = bicos.FormatLR(42, r);
    EXPECT_EQ(linha.memo, "[0042] " + r);
    EXPECT_EQ(Celulas(linha.linha),
              (std::vector<std::string>{"0042", "04", "2,199", "0005,67", "0012,34", "14/12/25 09:30", "180", "0",
                                        "5,67", "5,67    ", "0,00", "", "", r}));
    // The first record of nozzle 04 opens a new nozzle, and bico holds 4.
    EXPECT_TRUE(linha.novoBico);
    EXPECT_TRUE(linha.linhaNoBico);
    EXPECT_EQ(linha.bico, 4);
    EXPECT_TRUE(linha.erros.empty());
}

struct CasoRegistro {
    const char* nome;
    Campos campos;
    int ano;
    // Columns that must read so.
    std::vector<std::pair<int, std::string>> esperado;
    std::vector<std::string> erros;
};

// Takes the default fields with one change applied, so each case states only what it alters.
Campos com(void (*muda)(Campos&))
{
    Campos c;
    muda(c);
    return c;
}

TEST(HistoryRowsTest, FirstRecordsOfANozzleByTheirFields)
{
    const std::vector<CasoRegistro> casos = {
        {"volume code F gives three decimals to volume and value",
         com([](Campos& c) { c.codigos = "3F"; c.totalizador = "0000000057"; }), kAnoComum,
         {{3, "000,567"}, {4, "001,234"}, {11, ""}}, {}},
        {"volume code E", com([](Campos& c) { c.codigos = "3E"; c.totalizador = "0000000057"; }), kAnoComum, {{3, "000,567"}, {4, "0012,34"}}, {}},
        {"price code 3 has three decimals", com([](Campos& c) { c.codigos = "3A"; }), kAnoComum, {{2, "2,199"}}, {}},
        {"any other price code has two", com([](Campos& c) { c.codigos = "2A"; }), kAnoComum, {{2, "21,99"}}, {}},
        {"29 February in a leap year", com([](Campos& c) { c.dia = "29"; c.mes = "02"; }), kAnoBissexto,
         {{5, "29/02/24 09:30"}, {11, ""}}, {}},
        {"29 February in a common year does not convert", com([](Campos& c) { c.dia = "29"; c.mes = "02"; }),
         kAnoComum, {{0, "0042"}, {5, "29/02/25 09:30"}, {8, "------"}, {11, "STRING"}}, {"0042;STRING;"}},
        {"23:59 is the last minute of a day", com([](Campos& c) { c.hora = "23"; c.minuto = "59"; }), kAnoComum,
         {{5, "14/12/25 23:59"}, {11, ""}}, {}},
        {"hour 24 does not convert", com([](Campos& c) { c.hora = "24"; c.minuto = "00"; }), kAnoComum,
         {{0, "0042"}, {5, "14/12/25 24:00"}, {8, "------"}, {11, "STRING"}}, {"0042;STRING;"}},
        {"minute 60 does not convert", com([](Campos& c) { c.minuto = "60"; }), kAnoComum,
         {{0, "0042"}, {5, "14/12/25 09:60"}, {8, "------"}, {11, "STRING"}}, {"0042;STRING;"}},
        {"nozzle code past the nozzle table", com([](Campos& c) { c.bico = "E4"; }), kAnoComum,
         {{1, "E4"}, {11, "STRING"}}, {"0042;STRING;"}},
        {"a duration that is not hexadecimal", com([](Campos& c) { c.duracao = "00G4"; }), kAnoComum,
         {{6, "00G4"}, {11, "STRING"}}, {"0042;STRING;"}},
        {"first record compared with a totaliser of 0",
         com([](Campos& c) { c.totalizador = "0000100000"; }), kAnoComum,
         {{7, "0"}, {8, "1000"}, {10, "-994"}, {11, "ENC-IN"}}, {"0042;ENC-IN;"}},
        {"extended record shows tag 1", com([](Campos& c) { c.tag = "00000000DEADBEEF"; }), kAnoComum,
         {{12, "00000000DEADBEEF"}}, {}},
    };
    for (const auto& caso : casos) {
        HistoricoBicos bicos(caso.ano);
        const auto linha = bicos.FormatLR(42, caso.campos.Registro());
        const auto c = Celulas(linha.linha);
        ASSERT_GE(c.size(), 13u) << caso.nome;
        for (const auto& [coluna, texto] : caso.esperado)
            EXPECT_EQ(c[coluna], texto) << caso.nome << ", column " << coluna;
        EXPECT_EQ(linha.erros, caso.erros) << caso.nome;
    }
}

TEST(HistoryRowsTest, TotaliserCarriesOverWithinANozzle)
{
    struct Caso {
        const char* totalizador;   // of the second record, after 5,67 + 5,67
        const char* diferenca;
        const char* marca;
    } casos[] = {
        {"0000001134", "0,00", ""},
        {"0000001084", "0,50", ""},     // 0.50 short: within the tolerance
        {"0000000934", "2,00", "DIF-S1"},
        {"0000001334", "-2,0", "DIF-S1"},
    };
    // The first record leaves the nozzle at 5,67, so the second expects 11,34. For example, 11,34
    // − 9,34 = 2,00 is marked, while 0,50 passes.
    for (const auto& caso : casos) {
        HistoricoBicos bicos(kAnoComum);
        bicos.FormatLR(1, Campos{}.Registro());
        Campos segundo;
        segundo.endereco = "0002";
        segundo.totalizador = caso.totalizador;
        const auto linha = bicos.FormatLR(2, segundo.Registro());
        const auto c = Celulas(linha.linha);
        ASSERT_EQ(c.size(), 14u);
        EXPECT_EQ(c[7], "5,67") << caso.totalizador;
        EXPECT_EQ(c[9], "11,34   ") << caso.totalizador;
        EXPECT_EQ(c[10], caso.diferenca) << caso.totalizador;
        EXPECT_EQ(c[11], caso.marca) << caso.totalizador;
        // Nozzle 04 already has a record in this object, so this is not a new nozzle.
        EXPECT_FALSE(linha.novoBico);
    }
}

TEST(HistoryRowsTest, LargeTotalisersKeepTheirHundredths)
{
    // Near 10^8 a single-precision sum is off by several units and would mark
    // every record of a busy nozzle.
    HistoricoBicos bicos(kAnoComum);
    Campos primeiro;
    primeiro.totalizador = "8765432100";
    // The nozzle starts at 87654321,00. Adding a volume of 10,00 expects 87654331,00, which the
    // second record reads exactly.
    bicos.FormatLR(1, primeiro.Registro());
    Campos segundo;
    segundo.volume = "001000";
    segundo.totalizador = "8765433100";
    const auto c = Celulas(bicos.FormatLR(2, segundo.Registro()).linha);
    ASSERT_EQ(c.size(), 14u);
    EXPECT_EQ(c[9], "87654331,00");
    EXPECT_EQ(c[10], "0,00");
    EXPECT_EQ(c[11], "");
}

TEST(HistoryRowsTest, ANewReadStartsEveryNozzleAgain)
{
    HistoricoBicos bicos(kAnoComum);
    bicos.FormatLR(1, Campos{}.Registro());
    bicos.LimpaHistorico();
    // After clearing, the same record starts its nozzle again from a previous totaliser of 0.
    const auto linha = bicos.FormatLR(1, Campos{}.Registro());
    EXPECT_TRUE(linha.novoBico);
    EXPECT_EQ(Celulas(linha.linha)[7], "0");
}

TEST(HistoryRowsTest, EmptyAndRefusedRecords)
{
    HistoricoBicos bicos(kAnoComum);
    const std::string zeros = "(" + std::string(50, '0') + ")";
    const auto nunca = bicos.FormatLR(7, zeros);
    // A never-written slot gives nozzle "FF", zero fields, empty date and totaliser columns, mark
    // EMP-AB, and the raw record after the last ';'.
    EXPECT_EQ(nunca.linha, "0007;FF;000000;000000;0000;;0000;;;;;EMP-AB;" + zeros);
    EXPECT_FALSE(nunca.bico);
    EXPECT_EQ(nunca.erros, std::vector<std::string>{"0007;EMP-AB;"}) << "listed among the errors";

    const std::string apagado = AdicionaCheck(std::string(48, 'F'));
    const auto c = Celulas(bicos.FormatLR(8, apagado).linha);
    // Twelve cells, because the raw record follows the last ';' and is not counted.
    ASSERT_EQ(c.size(), 12u);
    EXPECT_EQ(c[1], "FF");
    EXPECT_EQ(c[11], "EMP-AB");
    EXPECT_EQ(HistoricoBicos::ErroNaoRecebido(42), "0042;ERR-RX;");

    std::string ruim = Campos{}.Registro();
    ruim[ruim.size() - 2] = ruim[ruim.size() - 2] == '0' ? '1' : '0';
    // A checksum failure still writes the memo but gives no row and no error row.
    const auto so = bicos.FormatLR(9, ruim);
    EXPECT_EQ(so.memo, "[0009] " + ruim);
    EXPECT_TRUE(so.linha.empty());
    EXPECT_TRUE(so.erros.empty());
}

TEST(HistoryRowsTest, RecordNumbersAndMissingRecords)
{
    EXPECT_EQ(HistoricoBicos::Numero4(0), "0000");
    EXPECT_EQ(HistoricoBicos::Numero4(9999), "9999");
    // Longer numbers keep their first four digits.
    EXPECT_EQ(HistoricoBicos::Numero4(12345), "1234");
    // A record that never arrived gets a row of dashes marked ERR-RX.
    EXPECT_EQ(HistoricoBicos::HistoricoErroRX("", 5),
              "0005;--;------;------;------;----;----;----------;-;-;-;ERR-RX;;");
}

}  // namespace
}  // namespace dvq::protocol
