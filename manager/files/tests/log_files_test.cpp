/*
 * Tests the history-log and event-log files. LeLinhas loads a Windows-1252, CR LF file as UTF-8
 * lines without line ends. SalvaLinhas writes the lines back byte for byte, replacing an existing
 * file without leaving extra files. ClassificaLinhaHistorico sorts a line into record, text, empty
 * or invalid. LinhaArquivoEventos and CelulasArquivoEventos turn event cells into fixed-column
 * lines and back. SalvaEventos refuses to write over an existing file.
 */
#include "dvq/files/log_files.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace dvq::files {
namespace {

using Tipo = LinhaLogHistorico::Tipo;

// A history log as a read of a type-4 controller leaves it: Windows-1252
// ("Ç", "ú"), CR LF, block lines, record lines and the closing lines.
const std::string kHistorico =
    "---------------------------------------------------------------------------------\r\n"
    "-                          INICIO DA LEITURA DE ENDERE\xC7OS                        \r\n"
    "---------------------------------------------------------------------------------\r\n"
    "[00] (0000000000000000000000000000000000)\r\n"
    "[0000] (" + std::string(50, '0') + ")\r\n"
    "[0001] (00123400056721993A00B40414093012000100012345670000)\r\n"
    "--------------------------------------------------------\r\n"
    "N\xFAmero de S\xE9rie : G - 00031415\r\n";

TEST(HistoryLogTest, SavingWhatWasLoadedGivesTheSameBytes)
{
    testing_support::TempDir dir;
    const std::string original = dir.file("historico.log");
    testing_support::writeFile(original, kHistorico);
    const auto linhas = LeLinhas(original);
    ASSERT_TRUE(linhas.ok()) << platform::StatusText(linhas.status());
    // Eight lines: three heading lines, three bracketed lines, the separator and the serial line.
    // The final CR LF does not make a ninth, empty line.
    ASSERT_EQ(linhas->size(), 8u);
    // The Windows-1252 bytes FA and E9 come back as UTF-8 "ú" and "é".
    EXPECT_EQ((*linhas)[7], "Número de Série : G - 00031415");
    const std::string copia = dir.file("copia.log");
    ASSERT_TRUE(SalvaLinhas(copia, *linhas).ok());
    EXPECT_EQ(testing_support::readFile(copia), kHistorico);
}

// Only a four-digit bracket is a record; it carries its number and the text after "] ", which may
// be empty. A two-digit bracket is plain text. Non-digits inside the brackets, or a lone "[", make
// the line invalid.
TEST(HistoryLogTest, LinesAsTheLoaderTakesThem)
{
    struct Caso {
        const char* linha;
        Tipo tipo;
        long numero;
        const char* registro;
    } casos[] = {
        {"[0001] (0012)", Tipo::Registro, 1, "(0012)"},
        {"[9999] ", Tipo::Registro, 9999, ""},
        {"[0042]", Tipo::Registro, 42, ""},
        {"[00] (00000000)", Tipo::Texto, 0, ""},
        {"[14] ", Tipo::Texto, 0, ""},
        {"Número de Série : 1", Tipo::Texto, 0, ""},
        {"", Tipo::Vazia, 0, ""},
        {"[abcd] (0012)", Tipo::Invalida, 0, ""},
        {"[", Tipo::Invalida, 0, ""},
    };
    for (const auto& caso : casos) {
        const auto linha = ClassificaLinhaHistorico(caso.linha);
        EXPECT_EQ(linha.tipo, caso.tipo) << caso.linha;
        EXPECT_EQ(linha.numero, caso.numero) << caso.linha;
        EXPECT_EQ(linha.registro, caso.registro) << caso.linha;
    }
}

TEST(HistoryLogTest, AFileThatCannotBeWrittenSaysSoAndLeavesNothing)
{
    testing_support::TempDir dir;
    const std::string alvo = dir.file("falta/historico.log");
    const auto status = SalvaLinhas(alvo, {"linha"});
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(platform::StatusText(status).empty());
    // The failed save must leave the folder empty, so no partial or temporary file remains.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    const std::string existente = dir.file("existente.log");
    testing_support::writeFile(existente, "antes\r\n");
    ASSERT_TRUE(SalvaLinhas(existente, {"depois"}).ok());
    EXPECT_EQ(testing_support::readFile(existente), "depois\r\n");
    // After replacing the file, only that one entry is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Builds ten cells with a 17-character date and a 25-character name, so the line fits the fixed
// columns exactly.
CelulasEvento Evento(const char* numero, const char* nome)
{
    return {numero, "3.2", "11/02/01 05:08:04", nome, "01", "02", "03", "04", "05",
            "(E0000047024AF3B40102030405333200)"};
}

TEST(EventLogTest, ColumnsCountEightBitCharacters)
{
    // The name "47 - Altr Preço  Bomba   " is 25 characters with "ç" counted as one, so it fills
    // its column. Cells are joined by " - ", and the five middle cells by commas.
    const std::string linha = LinhaArquivoEventos(Evento("8171", "47 - Altr Preço  Bomba   "));
    EXPECT_EQ(linha,
              "8171 - 3.2 - 11/02/01 05:08:04 - 47 - Altr Preço  Bomba    - 01,02,03,04,05 - "
              "(E0000047024AF3B40102030405333200)");
    const auto celulas = CelulasArquivoEventos(linha);
    EXPECT_EQ(celulas, Evento("8171", "47 - Altr Preço  Bomba   "));
}

TEST(EventLogTest, LongAndShortCellsKeepTheirColumns)
{
    // A five-digit number is cut to four ("8171"). The long name is cut to 25 characters: "01 - a
    // name longer than t".
    CelulasEvento evento = Evento("81710", "01 - a name longer than twenty-five characters");
    evento[2] = "1/2/3 4:5:6";   // not 17 characters: written as it stands
    const std::string linha = LinhaArquivoEventos(evento);
    EXPECT_EQ(linha.substr(0, 4), "8171");
    EXPECT_NE(linha.find(" - 1/2/3 4:5:6 - 01 - a name longer than t - "), std::string::npos) << linha;
    // Read back by the fixed columns, the short date shifts what follows.
    EXPECT_NE(CelulasArquivoEventos(linha)[2], "1/2/3 4:5:6");
}

TEST(EventLogTest, SavedEventsLoadBackAndSaveToTheSameBytes)
{
    testing_support::TempDir dir;
    const std::vector<CelulasEvento> eventos = {Evento("8191", "01 - DVQ Ligou PWRON     "),
                                                Evento("0000", "47 - Altr Preço  Bomba   ")};
    const std::string primeiro = dir.file("eventos.log");
    ASSERT_TRUE(SalvaEventos(primeiro, eventos).ok());
    const std::string bytes = testing_support::readFile(primeiro);
    // On disk "ç" is the single Windows-1252 byte E7.
    EXPECT_NE(bytes.find("Altr Pre\xE7o"), std::string::npos) << "Windows-1252";
    // The last line also ends in CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    const auto linhas = LeLinhas(primeiro);
    ASSERT_TRUE(linhas.ok());
    std::vector<CelulasEvento> lidos;
    for (const auto& linha : *linhas)
        lidos.push_back(CelulasArquivoEventos(linha));
    EXPECT_EQ(lidos, eventos);
    const std::string segundo = dir.file("eventos2.log");
    ASSERT_TRUE(SalvaEventos(segundo, lidos).ok());
    EXPECT_EQ(testing_support::readFile(segundo), bytes);
}

TEST(EventLogTest, AnExistingFileIsNeverReplaced)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("eventos.log");
    testing_support::writeFile(path, "meu\r\n");
    const auto status = SalvaEventos(path, {Evento("0001", "x")});
    // The refusal is reported as EEXIST, and the earlier content stays untouched.
    EXPECT_EQ(status.systemError(), EEXIST);
    EXPECT_EQ(testing_support::readFile(path), "meu\r\n");
}

}  // namespace
}  // namespace dvq::files
