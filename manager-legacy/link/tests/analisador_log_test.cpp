// The log analyser: event blocks, the totaliser continuity of stored records,
// and a saved list analysed again.
#include "analisador_log.h"

#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

namespace dvq::legacy {
namespace {

// A stored record of nozzle `bico`: volume (6 digits), volume code,
// day, month and totaliser (10 digits).
std::string Registro(const std::string& bico, const std::string& volume, char codigo, const std::string& dia,
                     const std::string& mes, const std::string& encerrante, const std::string& tempo = "0130")
{
    // Fields in stored order: total "012345", volume, price "1234", price code "3", volume code,
    // time, nozzle, day, hour "1230", month, "0000", totaliser and "00".
    return protocol::AdicionaCheck("012345" + volume + "1234" + "3" + codigo + tempo + bico + dia + "1230" + mes + "0000" +
                                   encerrante + "00");
}

TEST(AnalisadorLog, EventBlocksGoToTheirKindsList)
{
    AnalisadorLog a(2026);
    // Four groups of 8 digits after "(", each day, month, hour and minute: "01120830" is 01/12
    // 08:30.
    const std::string r = "(01120830151209311612100017121110)";
    const std::pair<int, TipoEvento> casos[] = {{1, TipoEvento::On},   {4, TipoEvento::On},  {5, TipoEvento::Off},
                                                {8, TipoEvento::Off},  {9, TipoEvento::Wdt}, {12, TipoEvento::Wdt},
                                                {13, TipoEvento::Mem}, {15, TipoEvento::Mem}};
    for (const auto& [bloco, tipo] : casos)
        EXPECT_EQ(a.FormatLE(bloco, r).tipo, tipo) << bloco;
    const std::string tempos = "01/12 08:30   15/12 09:31   16/12 10:00   17/12 11:10   ";
    EXPECT_EQ(a.FormatLE(1, r).lista, "ON  :" + tempos);
    EXPECT_EQ(a.FormatLE(1, r).all, "[01]   ON   " + tempos);
    EXPECT_EQ(a.FormatLE(6, r).lista, "OFF :" + tempos);
    EXPECT_EQ(a.FormatLE(10, r).all, "[10]   WDT  " + tempos);
    // The memory block's list line has no kind prefix before the times.
    EXPECT_EQ(a.FormatLE(13, r).lista, tempos);
}

TEST(AnalisadorLog, TotaliserContinuityAcrossANozzlesRecords)
{
    AnalisadorLog a(2026);
    // First record: initial, totaliser far from its volume.
    const auto r0 = a.FormatLR(0, Registro("04", "001000", 'A', "10", "12", "0000500000"));
    EXPECT_EQ(r0.linha[11], "Enc.Inicial");
    EXPECT_EQ(r0.erros, std::vector<std::string>{"0000 - Inicial"});
    EXPECT_EQ(r0.linha[3], "0010,00");
    EXPECT_EQ(r0.linha[7], "304");
    // Second: the totaliser grew by exactly the volume.
    const auto r1 = a.FormatLR(1, Registro("04", "002550", 'A', "11", "12", "0000502550"));
    // Columns 8 to 11: the previous totaliser 5000; the totaliser read, 0000502550 with 2
    // decimals, so 5025,5; the expected 5000 + 25,50; and their difference, 0.
    EXPECT_EQ(r1.linha[8], "5000");
    EXPECT_EQ(r1.linha[9], "5025,5");
    EXPECT_EQ(r1.linha[10], "5025,5");
    EXPECT_EQ(r1.linha[11], "0");
    EXPECT_TRUE(r1.erros.empty());
    // Third: 20 litres missing, and earlier in the year.
    const auto r2 = a.FormatLR(2, Registro("04", "001000", 'A', "01", "11", "0000504550"));
    // The expected 5025,5 + 10 = 5035,5 against 5045,5 read gives -10; the date 01/11 comes before
    // 11/12, and the only error line is the date's.
    EXPECT_EQ(r2.linha[11], "-10");
    EXPECT_TRUE(r2.erros.size() == 1 && r2.erros[0] == "0002 - Data Ant.");
    // The chain goes on from the 5045,5 read: 5055,5 is expected against 5099,99 read, a
    // difference error; 02/11 follows 01/11, so there is no date error.
    const auto r3 = a.FormatLR(3, Registro("04", "001000", 'A', "02", "11", "0000509999"));
    EXPECT_EQ(r3.erros, std::vector<std::string>{"0003 - Erro Dif."});
    // An unreadable totaliser.
    const auto r4 = a.FormatLR(4, Registro("04", "001000", 'A', "03", "11", "00005X0000"));
    EXPECT_EQ(r4.linha[11], "Erro Memoria");
    EXPECT_EQ(r4.erros, std::vector<std::string>{"0004 - Erro Mem."});
    // Another nozzle starts its own chain.
    EXPECT_EQ(a.FormatLR(5, Registro("05", "001000", 'A', "03", "11", "0000001000")).linha[11], "Enc.Inicial");
}

TEST(AnalisadorLog, VolumeCodesAndUnreadableFields)
{
    struct Caso {
        char codigo;
        const char* volume;
        const char* litros;
    } casos[] = {{'A', "001234", "0012,34"}, {'E', "001234", "001,234"}, {'F', "001234", "001,234"},
                 {'5', "001234", "00123,4"}, {'9', "001234", ""}};
    for (const auto& c : casos) {
        AnalisadorLog a(2026);
        EXPECT_EQ(a.FormatLR(7, Registro("04", c.volume, c.codigo, "10", "12", "0000000000")).linha[3], c.litros)
            << c.codigo;
    }
    AnalisadorLog a(2026);
    // A 52-character record of zeros still gives a row and an ALL line, with the record number
    // padded to four digits.
    const auto vazio = a.FormatLR(9, "(" + std::string(50, '0') + ")");
    EXPECT_EQ(vazio.linha[1], "00");
    EXPECT_EQ(vazio.all, "[0009]   (" + std::string(50, '0') + ")");
    EXPECT_EQ(a.FormatLR(9, "(0)").linha[2], "000000");
    // A volume that is no number is a character error, and a bad time shows as sent.
    const auto chr = a.FormatLR(10, Registro("04", "00X234", 'A', "10", "12", "0000000000", "0Z30"));
    EXPECT_EQ(chr.linha[12], "CHR");
    EXPECT_EQ(chr.linha[7], "0Z30");
    // A day and month that are no date take no date check.
    a.FormatLR(11, Registro("06", "001000", 'A', "10", "12", "0000001000"));
    // The previous 10,00 plus a volume of 10,00 matches the 20,00 read, and 31/02 is not a date,
    // so no date error appears even though month 02 comes before 12.
    EXPECT_TRUE(a.FormatLR(12, Registro("06", "001000", 'A', "31", "02", "0000002000")).erros.empty());
}

TEST(TabelaEncerrantes, SlotsAreBounded)
{
    TabelaEncerrantes t;
    // 128 distinct codes take every slot; a month "00" is stored as January.
    for (int i = 0; i < TabelaEncerrantes::kSlots; ++i)
        t.SalvaEncerrante(std::to_string(1000 + i), "0000001000", "01/00", 2026);
    EXPECT_EQ(t.LeEncerrante("1000"), 1);
    EXPECT_EQ(t.DataDe("1000"), (Data{2026, 1, 1}));
    // A 129th code finds no free slot and is not stored, so it reads as slot 0 with totaliser 0.
    t.SalvaEncerrante("XX", "0000001000", "01/01", 2026);
    EXPECT_EQ(t.LeEncerrante("XX"), 0);
    EXPECT_EQ(t.Encerrante("XX"), 0);
    t.Limpa();
    EXPECT_EQ(t.Encerrante("1000"), 0);
    EXPECT_FALSE(t.DataDe("1000"));
}

TEST(AnalisadorLog, ASavedListIsAnalysedAsTheReadingWas)
{
    AnalisadorLog leitura(2026);
    std::vector<std::string> all = AnalisadorLog::CabecalhoEnderecos();
    all.push_back(leitura.FormatLE(1, "(01120830151209311612100017121110)").all);
    all.push_back(leitura.FormatLE(14, "(01120830151209311612100017121110)").all);
    for (const auto& h : AnalisadorLog::CabecalhoRegistros())
        all.push_back(h);
    const std::string registros[] = {
        Registro("04", "001000", 'A', "10", "12", "0000500000"), Registro("04", "002550", 'A', "11", "12", "0000502550"),
        Registro("05", "001000", 'E', "09", "12", "0000001000"), Registro("04", "001000", 'A', "01", "11", "00005X0000"),
        "(" + std::string(50, '0') + ")"};
    std::vector<RegistroAnalisado> lidos;
    for (int n = 0; n < 5; ++n) {
        lidos.push_back(leitura.FormatLR(n, registros[n]));
        all.push_back(lidos.back().all);
    }
    for (const auto& h : AnalisadorLog::CabecalhoConfiguracoes())
        all.push_back(h);
    all.push_back("[CONF]   (C01W3A0101)");

    // A fresh analyser rebuilds the continuity table from the saved lines in their order, so its
    // rows and errors must equal those of the live reading, the unreadable totaliser and the
    // all-zero record included.
    AnalisadorLog analise(2026);
    const Analise an = analise.AnalizaLog(all);
    ASSERT_EQ(an.registros.size(), lidos.size());
    for (std::size_t i = 0; i < lidos.size(); ++i) {
        EXPECT_EQ(an.registros[i].linha, lidos[i].linha) << i;
        EXPECT_EQ(an.registros[i].erros, lidos[i].erros) << i;
    }
    ASSERT_EQ(an.eventos.size(), 2u);
    // Read back from the saved list, the event's list line puts " - " between the times, unlike
    // the list line FormatLE builds.
    EXPECT_EQ(an.eventos[0].lista, "ON  : 01/12 08:30 - 15/12 09:31 - 16/12 10:00 - 17/12 11:10");
    EXPECT_EQ(an.eventos[1].tipo, TipoEvento::Mem);
    EXPECT_EQ(an.eventos[1].all, "[14]  MEM   01/12 08:30   15/12 09:31   16/12 10:00   17/12 11:10");
    EXPECT_EQ(an.all.back(), "[CONF]   (C01W3A0101)");

    // An empty line ends the analysis.
    std::vector<std::string> cortado(all.begin(), all.end());
    cortado.insert(cortado.begin() + 10, "");
    AnalisadorLog outra(2026);
    // Only the two record lines before the cut are expected to be analysed.
    EXPECT_EQ(outra.AnalizaLog(cortado).registros.size(), 2u);
}

TEST(GetField, Words)
{
    // Words are split on blanks, and leading blanks are skipped.
    EXPECT_EQ(GetField(1, "  [01]   ON  01/12"), "[01]");
    EXPECT_EQ(GetField(3, "  [01]   ON  01/12"), "01/12");
    EXPECT_EQ(GetField(4, "  [01]   ON  01/12"), "");
    EXPECT_EQ(RemoveEspacos("   a b  "), "a b");
    EXPECT_EQ(RemoveEspacos("   "), "");
}

}  // namespace
}  // namespace dvq::legacy
