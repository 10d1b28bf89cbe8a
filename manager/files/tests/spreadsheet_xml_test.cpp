/*
 * Tests the export of history pages and of the card list as XML spreadsheet workbooks. Whole files
 * are checked against golden copies and xmllint, along with the Windows-1252, CR LF encoding and
 * how each history column becomes a String, Number or DateTime cell. The card rows, the escaping
 * done by EscapaXml, and a failed export that keeps the old file are covered too. The
 * line-building functions are checked by joining their lines and searching for fragments that
 * must, or must not, appear.
 */
#include "dvq/files/spreadsheet_xml.h"

#include "testing/scoped_env.h"
#include "testing/source_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using dvq::files::EscapaXml;
using dvq::files::ExportCardsXML;
using dvq::files::ExportHistoricoXML;
using dvq::files::LinhasCardsXML;
using dvq::files::LinhasGrade;
using dvq::files::LinhasHistoricoXML;
using dvq::files::PlanilhaHistorico;

// Reads in binary so that CR LF and 8-bit bytes are compared exactly. A file that cannot be opened
// reads as an empty string.
std::string Le(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Golden(const std::string& nome)
{
    return testing_support::SourceDir() + "/manager/files/tests/golden/" + nome;
}

// Runs xmllint through the shell with the path in single quotes. It passes only on a normal exit
// with status 0, so a missing xmllint, a signal or a failure to start the shell all count as
// rejection.
bool XmllintAceita(const std::string& path)
{
    const std::string comando = "xmllint --noout '" + path + "' 2>/dev/null";
    const int rc = std::system(comando.c_str());
    return rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// A decoded row, a row of an undecodable record, a "STRING" row with a
// hand-typed name holding "<" and "&", then an empty-record row and a
// record after it.
const std::vector<PlanilhaHistorico> kHistorico = {
    {"Todos",
     {{"0001", "01", " 2,599", "10,00", "25,99", "05/03/26 14:07", "35", "1234,56", "1224,56", "10,00", "0,00", "",
       "Preço ok", "01AB0203040506"},
      {"0002", "02", "123", "456", "789", "sem data", "0", "99", "", "", "", "EMP-AB", "", "FFFF"},
      {"0003", "03", "1,5", "x", "", "06/03/26 08:00", "", "", "", "", "", "STRING", "João <&> Cartões", "C&A"},
      {"0004", "FF", "FFFFFF", "FFFFFF", "FFFF", "", "FFFF", "", "", "", "", "EMP-AB", "", "(FFFF)"},
      {"0005", "01", "1", "1", "1", "06/03/26 08:00", "", "", "", "", "", "", "", ""}}},
    {"Bico 01", {{"0001", "01", "2,599", "10,00", "25,99", "05/03/26 14:07", "35", "1234,56", "1224,56", "10,00",
                  "0,00", "", "Preço ok", "01AB0203040506"}}},
};

// Position and code pairs. They include a pending "-----" position, text holding markup
// characters, an "FFFF" position, and a row after it whose text says it is never exported.
const LinhasGrade kCartoes = {
    {"0", "0000000011112222"},
    {"-----", "00000000AAAABBBB"},
    {"7", "Zé <Ação> & cia"},
    {"FFFF", "0000000000000000"},
    {"9", "never exported"},
};

struct CasoGolden {
    const char* nome;
    std::vector<std::string> linhas;
};

TEST(SpreadsheetXmlTest, WorkbooksMatchTheirGoldenFilesAndParse)
{
    testing_support::TempDir dir;
    const std::string historico = dir.file("historico.xml");
    const std::string cartoes = dir.file("cartoes.xml");
    ASSERT_TRUE(ExportHistoricoXML(historico, kHistorico).ok());
    ASSERT_TRUE(ExportCardsXML(cartoes, kCartoes).ok());
    for (const auto& [arquivo, golden] : {std::pair{historico, std::string("historico.xml")},
                                          std::pair{cartoes, std::string("cartoes.xml")}}) {
        SCOPED_TRACE(golden);
        // With DVQ_WRITE_GOLDEN set, the golden file is rewritten from the fresh export first, so
        // the comparison that follows cannot fail.
        if (std::getenv("DVQ_WRITE_GOLDEN") != nullptr)
            std::ofstream(Golden(golden), std::ios::binary) << Le(arquivo);
        EXPECT_EQ(Le(arquivo), Le(Golden(golden)));
        EXPECT_TRUE(XmllintAceita(arquivo));
    }
}

TEST(SpreadsheetXmlTest, TheFileIsWindows1252WithCrLfAndSaysSo)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("c.xml");
    ASSERT_TRUE(ExportCardsXML(path, kCartoes).ok());
    const std::string bytes = Le(path);
    // Using rfind with position 0 tests that the file starts with this declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n", 0), 0u);
    // "õ" is written as the single byte F5 rather than as an entity. The literal is split because
    // "\xF5es" would read the "e" as part of the hex escape.
    EXPECT_NE(bytes.find("Cart\xF5" "es"), std::string::npos);
    EXPECT_EQ(bytes.find("&otilde;"), std::string::npos);
}

// A named case with its pages, plus fragments that must appear in the output and fragments that
// must not.
struct CasoLinhas {
    const char* caso;
    std::vector<PlanilhaHistorico> planilhas;
    std::vector<std::string> presentes;
    std::vector<std::string> ausentes;
};

TEST(SpreadsheetXmlTest, HistoryRows)
{
    const std::vector<std::string> vazia(14);
    // ExpandedRowCount is the number of data rows plus two, so "no rows" gives 2 and the four-row
    // case gives 6. A decoded row places its cells under the titles in a new order: columns 4 and
    // 5 before 3, and 8 before 7. An undecoded row keeps its raw order. A first cell of " " ends
    // the rows.
    const std::vector<CasoLinhas> casos = {
        {"no rows", {{"Todos", {}}}, {"  <Table ss:ExpandedColumnCount=\"14\" ss:ExpandedRowCount=\"2\""}, {"  <Row>\n    <Cell ss:StyleID=\"s22\">"}},
        {"an empty record (nozzle FF) and the records after it are exported",
         {{"Todos", {{"1", "01"}, {"2", "01"}, {"3", "FF", "", "", "", "", "", "", "", "", "", "EMP-AB"}, {"4", "01"}}}},
         {"ss:ExpandedRowCount=\"6\"", "<Data ss:Type=\"String\">3</Data>", "<Data ss:Type=\"Number\">4</Data>"},
         {}},
        {"a decoded row: each value under its own title",
         {{"Todos", {{"1", "01", "2,599", "10,00", "25,99", "", "35", "1224,56", "1234,56", "10,00", "0,00"}}}},
         {"<Data ss:Type=\"Number\">10.00</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">25.99"
          "</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">2.599</Data>",
          ">35</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">1234.56</Data></Cell>\n"
          "    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">1224.56</Data>"},
         {}},
        {"an undecoded row keeps its raw columns in order",
         {{"Todos", {{"1", "01", "000567", "001234", "2199", "", "00B4", "0000000567", "------", "-----", "-----",
                      "STRING"}}}},
         {"<Data ss:Type=\"String\">000567</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"String\">001234"
          "</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"String\">2199</Data>",
          ">00B4</Data></Cell>\n    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"String\">0000000567</Data>"},
         {}},
        {"a record that never came is all text",
         {{"Todos", {{"1", "--", "------", "------", "------", "----", "----", "----------", "-", "-", "-", "ERR-RX"}}}},
         {"<Data ss:Type=\"String\">1</Data>"},
         {"Type=\"Number\""}},
        {"an empty record column ends", {{"Todos", {{"1", "01"}, {" ", "01"}, {"3", "01"}}}}, {"ss:ExpandedRowCount=\"3\""}, {}},
        {"unit price with a comma is a number with a point",
         {{"Todos", {{"1", "01", "2,599"}}}},
         {"    <Cell ss:StyleID=\"s22\"><Data ss:Type=\"Number\">2.599</Data></Cell>"},
         {}},
        {"date cell",
         {{"Todos", {{"1", "01", "", "", "", "05/03/26 14:07"}}}},
         {"    <Cell ss:StyleID=\"s23\"><Data ss:Type=\"DateTime\">2026-03-05T14:07:00.000</Data></Cell>"},
         {}},
        {"a date that is no date is text",
         {{"Todos", {{"1", "01", "", "", "", "5/3/26 14:07"}}}},
         {"    <Cell ss:StyleID=\"s23\"><Data ss:Type=\"String\">5/3/26 14:07</Data></Cell>"},
         {"DateTime"}},
        {"STRING row is all text",
         {{"Todos", {{"1", "01", "2,5", "3", "4", "", "7", "8", "9", "10", "11", "STRING"}}}},
         {"<Data ss:Type=\"String\">2.5</Data>", "<Data ss:Type=\"String\">1</Data>"},
         {"Type=\"Number\""}},
        {"nozzle is always text",
         {{"Todos", {{"1", "01"}}}},
         {"<Data ss:Type=\"String\">01</Data>", "<Data ss:Type=\"Number\">1</Data>"},
         {}},
        {"a number column holding a word is text",
         {{"Todos", {{"1", "01", "abc", "1.2.3"}}}},
         {"<Data ss:Type=\"String\">abc</Data>", "<Data ss:Type=\"String\">1.2.3</Data>"},
         {}},
        {"one sheet per nozzle page, named after it",
         {{"Todos", {}}, {"Bico 01", {}}, {"Bico 07", {}}},
         {"<Worksheet ss:Name=\"Todos\">", "<Worksheet ss:Name=\"Bico 01\">", "<Worksheet ss:Name=\"Bico 07\">"},
         {}},
    };
    // The lines are joined with "\n" so that a fragment spanning several lines can be found.
    for (const CasoLinhas& caso : casos) {
        SCOPED_TRACE(caso.caso);
        std::string texto;
        for (const std::string& linha : LinhasHistoricoXML(caso.planilhas))
            texto += linha + "\n";
        for (const std::string& presente : caso.presentes)
            EXPECT_NE(texto.find(presente), std::string::npos) << presente;
        for (const std::string& ausente : caso.ausentes)
            EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente;
    }
}

TEST(SpreadsheetXmlTest, CardRows)
{
    const auto texto = [](const LinhasGrade& cartoes) {
        std::string t;
        for (const std::string& linha : LinhasCardsXML(cartoes))
            t += linha + "\n";
        return t;
    };
    EXPECT_NE(texto({}).find("ss:ExpandedRowCount=\"2\""), std::string::npos);
    // The first "s24" in the text is the ID inside its own style definition, 14 characters in
    // after `<Style ss:ID="`.
    EXPECT_EQ(texto({}).find("s24"), texto({}).find("<Style ss:ID=\"s24\">") + 14);
    // The "-----" row is written with style s24. The row with an empty position ends the list, so
    // "x" is left out and the count is 3.
    const std::string pendente = texto({{"-----", "00000000AAAABBBB"}, {"", "x"}});
    EXPECT_NE(pendente.find("ss:ExpandedRowCount=\"3\""), std::string::npos);
    EXPECT_NE(pendente.find("     <Cell ss:StyleID=\"s24\"><Data ss:Type=\"String\">-----</Data></Cell>"),
              std::string::npos);
    // Card cells go out untrimmed.
    EXPECT_NE(texto({{"3", " 00AB "}}).find(">3</Data>"), std::string::npos);
    EXPECT_NE(texto({{"3", " 00AB "}}).find("<Data ss:Type=\"String\"> 00AB </Data>"), std::string::npos);
}

// The five markup characters become entities. Characters that Windows-1252 holds, such as "ç" and
// "€", stay as they are. Other characters become decimal references (Ā is 256, 中 is 20013). A
// control character or malformed UTF-8 becomes &#65533;, once for each bad byte, as in the two
// bytes of "\xE2\x82".
TEST(SpreadsheetXmlTest, EscapingTable)
{
    const struct {
        std::string entrada;
        std::string saida;
    } casos[] = {
        {"a<b>&\"'", "a&lt;b&gt;&amp;&quot;&apos;"},
        {"Preço", "Preço"},
        {"€", "€"},
        {"Ā中", "&#256;&#20013;"},
        {std::string("a\x01z"), "a&#65533;z"},
        {std::string("\xC3<"), "&#65533;&lt;"},
        {std::string("\x80"), "&#65533;"},
        {std::string("\xE2\x82"), "&#65533;&#65533;"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(EscapaXml(caso.entrada), caso.saida) << caso.entrada;
}

// A missing folder fails at once. Mode 0500 then makes the folder read-only, so the export cannot
// create a file in it and must leave "old" as it was.
TEST(SpreadsheetXmlTest, AFailedExportSaysSoAndKeepsTheOldFile)
{
    testing_support::TempDir dir;
    EXPECT_FALSE(ExportCardsXML(dir.file("no/such/folder/c.xml"), kCartoes).ok());
    const std::string path = dir.file("h.xml");
    std::ofstream(path) << "old";
    ::chmod(dir.path().c_str(), 0500);
    const bool gravou = ExportHistoricoXML(path, kHistorico).ok();
    ::chmod(dir.path().c_str(), 0700);
    // Root ignores permission bits, so the failure is checked only when not running as root.
    if (::geteuid() != 0) {
        EXPECT_FALSE(gravou);
        EXPECT_EQ(Le(path), "old");
    }
}

}  // namespace
