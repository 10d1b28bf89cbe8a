/*
 * Builds spreadsheet-XML workbooks as lists of text lines and writes them through SalvaLinhas,
 * which converts each line to Windows-1252 and ends it with CR LF. Both workbooks start with the
 * shared header. After it, LinhasHistoricoXML writes the history styles and one worksheet per
 * PlanilhaHistorico, and LinhasCardsXML writes the card styles and one card worksheet. Each sheet
 * counts its rows with LinhasExportadas before it writes them, because the Table element must
 * state ExpandedRowCount first. Cell texts go through EscapaXml, and CelulaDados chooses Number or
 * String. Every style ID a row uses must be defined by the matching Estilos function.
 */
#include "dvq/files/spreadsheet_xml.h"

#include "dvq/files/log_files.h"
#include "platform/text/cp1252.h"

#include <algorithm>
#include <array>

namespace dvq::files {
namespace {

// Written as both Author and LastAuthor of the document properties.
constexpr std::string_view kAutor = "DVQ";

std::string Celula(const std::vector<std::string>& linha, std::size_t coluna)
{
    // Grid rows may be shorter than the columns asked for; a missing cell reads as empty instead
    // of out of range.
    return coluna < linha.size() ? linha[coluna] : std::string();
}

std::string Apara(std::string_view texto)
{
    // Only blanks are trimmed, not tabs; an all-blank text becomes empty.
    const auto inicio = texto.find_first_not_of(' ');
    if (inicio == std::string_view::npos)
        return {};
    const auto fim = texto.find_last_not_of(' ');
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

// A number as a spreadsheet reads it: optional sign, digits, optional
// fraction after ".".
bool EhNumero(std::string_view texto)
{
    std::size_t i = 0;
    if (i < texto.size() && (texto[i] == '-' || texto[i] == '+'))
        ++i;
    std::size_t digitos = 0;
    bool ponto = false;
    for (; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c >= '0' && c <= '9')
            ++digitos;
        else if (c == '.' && !ponto)
            ponto = true;
        else
            return false;
    }
    // A sign or point with no digits is not a number: "-" and "." give false, "-.5" and "5." give
    // true, and "1,5" and "1.2.3" give false.
    return digitos > 0;
}

bool EhDigito(char c)
{
    return c >= '0' && c <= '9';
}

// "dd/MM/yy hh:mm" as "20yy-MM-ddThh:mm:00.000"; empty for any other text.
std::string DataHoraXml(std::string_view texto)
{
    // Each '0' in the pattern must be a digit and every other character must match exactly, so
    // only the shape is checked. A 13-character text or one with "-" instead of "/" gives empty.
    static constexpr std::string_view kForma = "00/00/00 00:00";
    if (texto.size() != kForma.size())
        return {};
    for (std::size_t i = 0; i < kForma.size(); ++i)
        if (kForma[i] == '0' ? !EhDigito(texto[i]) : texto[i] != kForma[i])
            return {};
    // The pieces are taken at offsets 6 (yy), 3 (MM), 0 (dd) and 9 (hh:mm); the year is always
    // placed in the 2000s and seconds are always zero.
    std::string data = "20";
    data.append(texto.substr(6, 2)).append("-").append(texto.substr(3, 2)).append("-");
    data.append(texto.substr(0, 2)).append("T").append(texto.substr(9, 5)).append(":00.000");
    return data;
}

void Acrescenta(std::vector<std::string>& saida, std::initializer_list<std::string_view> linhas)
{
    for (std::string_view linha : linhas)
        saida.emplace_back(linha);
}

std::string Borda(std::string_view recuo, std::string_view posicao)
{
    return std::string(recuo) + "<Border ss:Position=\"" + std::string(posicao) +
           "\" ss:LineStyle=\"Continuous\" ss:Weight=\"1\"/>";
}

// Wraps one Border line per position in a Borders element; recuo indents the wrapper and
// recuoBorda the inner lines.
void Bordas(std::vector<std::string>& saida, std::string_view recuo, std::string_view recuoBorda,
            std::initializer_list<std::string_view> posicoes)
{
    saida.push_back(std::string(recuo) + "<Borders>");
    for (std::string_view posicao : posicoes)
        saida.push_back(Borda(recuoBorda, posicao));
    saida.push_back(std::string(recuo) + "</Borders>");
}

// The header; the card workbook indents its element lines by one blank.
void Cabecalho(std::vector<std::string>& saida, bool cartoes)
{
    // The namespace lines also differ: one blank in the card workbook, two in the history one.
    const std::string ns = cartoes ? " " : "  ";
    const std::string el = cartoes ? " " : "";
    // The declared encoding must agree with SalvaLinhas, which converts every line to
    // Windows-1252; otherwise a reader would misread non-ASCII text.
    saida.emplace_back("<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
    saida.emplace_back("<?mso-application progid=\"Excel.Sheet\"?>");
    saida.emplace_back("<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"");
    saida.push_back(ns + "xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
    saida.push_back(ns + "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"");
    saida.push_back(ns + "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"");
    saida.push_back(ns + "xmlns:html=\"http://www.w3.org/TR/REC-html40\">");
    saida.push_back(el + "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">");
    saida.push_back("  <Author>" + std::string(kAutor) + "</Author>");
    saida.push_back("  <LastAuthor>" + std::string(kAutor) + "</LastAuthor>");
    Acrescenta(saida, {"  <Created>2009-04-27T14:11:21Z</Created>", "  <Company>Tarvolen</Company>",
                       "  <Version>11.9999</Version>"});
    saida.push_back(el + "</DocumentProperties>");
    saida.push_back(el + "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">");
    Acrescenta(saida, {"  <WindowHeight>11505</WindowHeight>", "  <WindowWidth>16155</WindowWidth>",
                       "  <WindowTopX>0</WindowTopX>", "  <WindowTopY>120</WindowTopY>",
                       "  <ProtectStructure>False</ProtectStructure>", "  <ProtectWindows>False</ProtectWindows>"});
    saida.push_back(el + "</ExcelWorkbook>");
}

void OpcoesPlanilha(std::vector<std::string>& saida, bool recuo)
{
    // true gives the history sheet's indents of 2, 4 and 6 blanks; false writes every line flush
    // left, as the card sheet does.
    const std::string r1 = recuo ? "  " : "";
    const std::string r2 = recuo ? "    " : "";
    const std::string r3 = recuo ? "      " : "";
    saida.push_back(r1 + "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">");
    saida.push_back(r2 + "<PageSetup>");
    saida.push_back(r3 + "<Header x:Margin=\"0.49212598499999999\"/>");
    saida.push_back(r3 + "<Footer x:Margin=\"0.49212598499999999\"/>");
    saida.push_back(r3 + "<PageMargins x:Bottom=\"0.984251969\" x:Left=\"0.78740157499999996\" "
                         "x:Right=\"0.78740157499999996\" x:Top=\"0.984251969\"/>");
    saida.push_back(r2 + "</PageSetup>");
    saida.push_back(r2 + "<Selected/>");
    saida.push_back(r2 + "<ProtectObjects>False</ProtectObjects>");
    saida.push_back(r2 + "<ProtectScenarios>False</ProtectScenarios>");
    saida.push_back(r1 + "</WorksheetOptions>");
    // This also closes the Worksheet, so the caller must have opened one and closed its Table
    // already.
    saida.emplace_back("</Worksheet>");
}

void EstilosHistorico(std::vector<std::string>& s)
{
    // Each call appends a four-sided Borders block at the current spot. For styles s22, s23 and
    // s44 it must stay between the lines that open and close that style.
    const auto bordas = [&] { Bordas(s, "    ", "      ", {"Bottom", "Left", "Right", "Top"}); };
    s.emplace_back("<Styles>");
    Acrescenta(s, {"  <Style ss:ID=\"Default\" ss:Name=\"Normal\">", "    <Alignment ss:Vertical=\"Bottom\"/>",
                   "    <Borders/>", "    <Font/>", "    <Interior/>", "    <NumberFormat/>", "    <Protection/>",
                   "  </Style>", "  <Style ss:ID=\"s22\">"});
    bordas();
    Acrescenta(s, {"    <Interior ss:Color=\"#C0C0C0\" ss:Pattern=\"Solid\"/>", "  </Style>", "  <Style ss:ID=\"s23\">"});
    bordas();
    Acrescenta(s, {"    <Interior ss:Color=\"#C0C0C0\" ss:Pattern=\"Solid\"/>",
                   "    <NumberFormat ss:Format=\"General Date\"/>", "  </Style>", "  <Style ss:ID=\"s31\">",
                   "    <Interior/>", "    </Style>", "  <Style ss:ID=\"s39\">",
                   "    <Font x:Family=\"Swiss\" ss:Size=\"16\" ss:Color=\"#FFFFFF\"/>",
                   "    <Interior ss:Color=\"#000000\" ss:Pattern=\"Solid\"/>", "  </Style>", "  <Style ss:ID=\"s40\">",
                   "    <Font x:Family=\"Swiss\" ss:Color=\"#FFFFFF\"/>",
                   "    <Interior ss:Color=\"#000000\" ss:Pattern=\"Solid\"/>", "  </Style>", "  <Style ss:ID=\"s44\">"});
    bordas();
    Acrescenta(s, {"    <Font/>", "    <Interior ss:Color=\"#FFFF99\" ss:Pattern=\"Solid\"/>", "  </Style>", "</Styles>"});
}

void EstilosCartoes(std::vector<std::string>& s)
{
    constexpr std::string_view kAmarelo = "<Interior ss:Color=\"#FFFF99\" ss:Pattern=\"Solid\"/>";
    constexpr std::string_view kCinza = "<Interior ss:Color=\"#C0C0C0\" ss:Pattern=\"Solid\"/>";
    constexpr std::string_view kCentro = "<Alignment ss:Horizontal=\"Center\" ss:Vertical=\"Bottom\"/>";
    // quatro draws all four sides; tres leaves out the bottom and is used by the heading styles
    // s26 and s30.
    const auto quatro = [&] { Bordas(s, "", "", {"Bottom", "Left", "Right", "Top"}); };
    const auto tres = [&] { Bordas(s, "", "", {"Left", "Right", "Top"}); };
    s.emplace_back("<Styles>");
    Acrescenta(s, {"<Style ss:ID=\"Default\" ss:Name=\"Normal\">", "<Alignment ss:Vertical=\"Bottom\"/>", "<Borders/>",
                   "<Font/>", "<Interior/>", "<NumberFormat/>", "<Protection/>", "</Style>",
                   "<Style ss:ID=\"s22\">", "<Font x:Family=\"Swiss\" ss:Color=\"#FFFFFF\"/>",
                   "<Interior ss:Color=\"#000000\" ss:Pattern=\"Solid\"/>", "</Style>", "<Style ss:ID=\"s24\">"});
    quatro();
    Acrescenta(s, {kCinza, "</Style>", "<Style ss:ID=\"s26\">"});
    tres();
    Acrescenta(s, {"<Font/>", kAmarelo, "</Style>", "<Style ss:ID=\"s28\">"});
    quatro();
    Acrescenta(s, {kAmarelo, "</Style>", "<Style ss:ID=\"s30\">", kCentro});
    tres();
    Acrescenta(s, {"<Font/>", kAmarelo, "</Style>", "<Style ss:ID=\"s31\">", kCentro});
    quatro();
    Acrescenta(s, {kCinza, "</Style>", "<Style ss:ID=\"s32\">", kCentro, "</Style>", "<Style ss:ID=\"s33\">",
                   "<Alignment ss:Horizontal=\"Left\" ss:Vertical=\"Bottom\"/>",
                   "<Font x:Family=\"Swiss\" ss:Size=\"16\" ss:Color=\"#FFFFFF\"/>",
                   "<Interior ss:Color=\"#000000\" ss:Pattern=\"Solid\"/>", "</Style>", "</Styles>"});
}

// One data cell; a number that is no number goes out as text.
std::string CelulaDados(std::string_view recuo, std::string_view estilo, bool numero, std::string_view texto)
{
    // A cell asked for as a number still goes out as String when EhNumero rejects it, such as
    // "1,5" or "---"; the text is escaped in both cases.
    const bool comoNumero = numero && EhNumero(texto);
    return std::string(recuo) + "<Cell ss:StyleID=\"" + std::string(estilo) + "\"><Data ss:Type=\"" +
           (comoNumero ? "Number" : "String") + "\">" + EscapaXml(texto) + "</Data></Cell>";
}

// Counts rows up to, but not including, the first row fim accepts, or all rows if none is
// accepted. Rows A, B, empty, C give 2, so C is not exported. A captureless lambda converts to
// this pointer.
std::size_t LinhasExportadas(const LinhasGrade& linhas, bool (*fim)(const std::vector<std::string>&))
{
    const auto parada = std::find_if(linhas.begin(), linhas.end(), fim);
    return static_cast<std::size_t>(parada - linhas.begin());
}

// The grid's columns behind the titles "Volume", "Valor", "Unit.", "Enc.Atual"
// and "Enc.Anterior". A decoded row holds unit price, volume and value in
// columns 2 to 4 and the previous and current totaliser in 7 and 8; the row of
// a record that could not be decoded (or an empty one) holds the raw volume,
// value and unit price in 2 to 4 and the raw totaliser in 7.
constexpr std::array<int, 5> kColunasDecodificadas = {3, 4, 2, 8, 7};
// Entries follow the title order Volume, Valor, Unit., Enc.Atual, Enc.Anterior: a decoded row
// takes Volume from column 3 and Enc.Atual from 8, while a raw row maps straight to 2, 3, 4, 7 and
// 8.
constexpr std::array<int, 5> kColunasBrutas = {2, 3, 4, 7, 8};

void LinhaHistorico(std::vector<std::string>& saida, const std::vector<std::string>& grade)
{
    // Fourteen cells are always read and blank-trimmed, whatever the row's length.
    std::array<std::string, 14> c;
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = Apara(Celula(grade, i));
    // These three texts in the Erro column mark a row of raw values. Its cells are all written as
    // String and read through kColunasBrutas.
    const bool bruta = c[11] == "STRING" || c[11] == "EMP-AB" || c[11] == "ERR-RX";
    const bool numero = !bruta;
    const auto& colunas = bruta ? kColunasBrutas : kColunasDecodificadas;
    saida.emplace_back("  <Row>");
    saida.push_back(CelulaDados("    ", "s22", numero, c[0]));
    saida.push_back(CelulaDados("    ", "s22", false, c[1]));
    // Colunas entries 0 to 2 fill Volume, Valor and Unit. Commas become points so EhNumero can
    // accept "12,34" as 12.34.
    for (int i = 0; i < 3; ++i)
        saida.push_back(CelulaDados("    ", "s22", numero, PontoDecimal(c[colunas[i]])));
    // A text of the exact date shape becomes a DateTime cell; anything else, the empty text too,
    // becomes a String cell. Both use the date style s23.
    const std::string data = DataHoraXml(c[5]);
    if (data.empty())
        saida.push_back(CelulaDados("    ", "s23", false, c[5]));
    else
        saida.push_back("    <Cell ss:StyleID=\"s23\"><Data ss:Type=\"DateTime\">" + data + "</Data></Cell>");
    saida.push_back(CelulaDados("    ", "s22", numero, c[6]));
    // Colunas entries 3 and 4 fill Enc.Atual and Enc.Anterior, after Tempo from column 6.
    for (int i = 3; i < 5; ++i)
        saida.push_back(CelulaDados("    ", "s22", numero, PontoDecimal(c[colunas[i]])));
    // Columns 9 and 10 fill Enc.Calculado and Dif.
    for (int coluna : {9, 10})
        saida.push_back(CelulaDados("    ", "s22", numero, PontoDecimal(c[coluna])));
    // The headings Erro, String and Usuario take columns 11, 13 and 12, in that order.
    saida.push_back(CelulaDados("    ", "s22", false, c[11]));
    saida.push_back(CelulaDados("    ", "s22", false, c[13]));
    saida.push_back(CelulaDados("    ", "s22", false, c[12]));
    saida.emplace_back("  </Row>");
}

void PlanilhaDoHistorico(std::vector<std::string>& s, const PlanilhaHistorico& planilha)
{
    const std::size_t linhas = LinhasExportadas(planilha.linhas, [](const std::vector<std::string>& l) {
        // Every record read goes out, the empty ones too: they stand between
        // older and newer fuellings in the controller's ring.
        return Apara(Celula(l, 0)).empty();
    });
    // The sheet name goes into an attribute, so it is escaped.
    s.push_back("<Worksheet ss:Name=\"" + EscapaXml(planilha.nome) + "\">");
    // The count adds 2 for the title row and the heading row written before the data.
    s.push_back("  <Table ss:ExpandedColumnCount=\"14\" ss:ExpandedRowCount=\"" + std::to_string(linhas + 2) +
                "\" x:FullColumns=\"1\" x:FullRows=\"1\">");
    Acrescenta(s, {"  <Column ss:AutoFitWidth=\"0\" ss:Width=\"45\"/>", "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"22.5\"/>",
                   "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"45\" ss:Span=\"1\"/>",
                   "  <Column ss:Index=\"5\" ss:AutoFitWidth=\"0\" ss:Width=\"37.5\"/>",
                   "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"90\"/>", "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"37.5\"/>",
                   "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"67.5\" ss:Span=\"1\"/>",
                   "  <Column ss:Index=\"10\" ss:AutoFitWidth=\"0\" ss:Width=\"75\"/>",
                   "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"30\"/>", "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"45\"/>",
                   "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"450\"/>", "  <Column ss:AutoFitWidth=\"0\" ss:Width=\"150\"/>",
                   "  <Row ss:AutoFitHeight=\"0\" ss:Height=\"38.25\">", "    <Cell ss:StyleID=\"s39\">",
                   "    <Data ss:Type=\"String\">Tarvolen</Data></Cell>"});
    // The title cell plus 13 fillers make 14 cells, the table's ExpandedColumnCount.
    for (int i = 0; i < 13; ++i)
        s.emplace_back("    <Cell ss:StyleID=\"s40\"/>");
    Acrescenta(s, {"  </Row>", "  <Row>"});
    for (std::string_view titulo : {"Registro", "Bico", "Volume", "Valor", "Unit.", "Data/Hora", "Tempo", "Enc.Atual",
                                    "Enc.Anterior", "Enc.Calculado", "Dif.", "Erro", "String", "Usuario"})
        s.push_back("    <Cell ss:StyleID=\"s44\"><Data ss:Type=\"String\">" + std::string(titulo) + "</Data></Cell>");
    s.emplace_back("  </Row>");
    for (std::size_t i = 0; i < linhas; ++i)
        LinhaHistorico(s, planilha.linhas[i]);
    s.emplace_back("</Table>");
    OpcoesPlanilha(s, true);
}

}  // namespace

std::string PontoDecimal(std::string_view texto)
{
    // Only commas change: "1.234,5" becomes "1.234.5", which EhNumero then rejects.
    std::string saida(texto);
    std::replace(saida.begin(), saida.end(), ',', '.');
    return saida;
}

std::string EscapaXml(std::string_view texto)
{
    std::string saida;
    // Reserves an eighth extra for escapes; the string still grows if more are needed.
    saida.reserve(texto.size() + texto.size() / 8);
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto c = static_cast<unsigned char>(texto[i]);
        // ASCII bytes are handled one at a time, and the five markup characters become entity
        // references.
        if (c < 0x80) {
            switch (c) {
            case '&': saida += "&amp;"; break;
            case '<': saida += "&lt;"; break;
            case '>': saida += "&gt;"; break;
            case '"': saida += "&quot;"; break;
            case '\'': saida += "&apos;"; break;
            default:
                // XML has no form for the other control characters, not even
                // as a reference: they show as the replacement character.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                    saida += "&#65533;";
                else
                    saida += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // The lead byte gives the UTF-8 length: 0xC0 to 0xDF two bytes, 0xE0 to 0xEF three, 0xF0
        // to 0xF7 four. A continuation byte (0x80 to 0xBF) or 0xF8 and above counts as one byte.
        std::size_t tamanho = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text, or one whose later bytes are not all
        // 10xxxxxx, is taken as a single byte, so the loop always moves forward.
        if (i + tamanho > texto.size())
            tamanho = 1;
        for (std::size_t k = 1; k < tamanho; ++k)
            if ((static_cast<unsigned char>(texto[i + k]) & 0xC0) != 0x80) {
                tamanho = 1;
                break;
            }
        const std::string_view caractere = texto.substr(i, tamanho);
        // One character that Windows-1252 cannot hold comes back as a "?".
        if (platform::text::Utf8ToCp1252(caractere) != "?") {
            saida.append(caractere);
        } else {
            char32_t codigo = 0xFFFD;
            // The code point is rebuilt from the lead byte's low 7 - tamanho bits, plus six bits
            // from each following byte. E2 9C 93 gives 2, then 0x9C, then 0x2713, written as
            // "&#10003;". A single byte that converts to "?" keeps 0xFFFD.
            if (tamanho > 1 && c >= 0xC0) {
                codigo = c & (0xFF >> (tamanho + 1));
                for (std::size_t k = 1; k < tamanho; ++k)
                    codigo = (codigo << 6) | (static_cast<unsigned char>(caractere[k]) & 0x3F);
            }
            saida += "&#" + std::to_string(static_cast<unsigned long>(codigo)) + ";";
        }
        i += tamanho;
    }
    return saida;
}

std::vector<std::string> LinhasHistoricoXML(const std::vector<PlanilhaHistorico>& planilhas)
{
    std::vector<std::string> s;
    Cabecalho(s, false);
    EstilosHistorico(s);
    // Sheets are written in the order given; an empty list gives a workbook with styles but no
    // worksheet.
    for (const PlanilhaHistorico& planilha : planilhas)
        PlanilhaDoHistorico(s, planilha);
    s.emplace_back("</Workbook>");
    return s;
}

std::vector<std::string> LinhasCardsXML(const LinhasGrade& cartoes)
{
    // Unlike the history sheet, the index is not trimmed here, so a cell holding only a blank does
    // not end the list.
    const std::size_t linhas = LinhasExportadas(cartoes, [](const std::vector<std::string>& l) {
        const std::string indice = Celula(l, 0);
        return indice.empty() || indice == "FFFF";
    });
    std::vector<std::string> s;
    Cabecalho(s, true);
    EstilosCartoes(s);
    s.emplace_back("<Worksheet ss:Name=\"Cartões\">");
    s.push_back("  <Table ss:ExpandedColumnCount=\"13\" ss:ExpandedRowCount=\"" + std::to_string(linhas + 2) +
                "\" x:FullColumns=\"1\" x:FullRows=\"1\">");
    Acrescenta(s, {"   <Column ss:StyleID=\"s32\" ss:AutoFitWidth=\"0\" ss:Width=\"30\"/>",
                   "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"152.25\"/>",
                   "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"371.25\"/>",
                   "   <Column ss:Width=\"48.75\" ss:Span=\"1\"/>", "   <Column ss:Index=\"6\" ss:Width=\"75.75\"/>",
                   "   <Column ss:Width=\"48.75\" ss:Span=\"4\"/>", "   <Row ss:AutoFitHeight=\"0\" ss:Height=\"20.25\">",
                   "     <Cell ss:StyleID=\"s33\"><Data ss:Type=\"String\">Tarvolen</Data></Cell>"});
    // The title cell plus 12 fillers make 13 cells, the table's ExpandedColumnCount.
    for (int i = 0; i < 12; ++i)
        s.emplace_back("     <Cell ss:StyleID=\"s22\"/>");
    Acrescenta(s, {"   </Row>", "   <Row>", "     <Cell ss:StyleID=\"s30\"><Data ss:Type=\"String\">Indice</Data></Cell>",
                   "     <Cell ss:StyleID=\"s26\"><Data ss:Type=\"String\">Código do cartão</Data></Cell>",
                   "     <Cell ss:StyleID=\"s28\"><Data ss:Type=\"String\">Nome do funcionário</Data></Cell>",
                   "   </Row>"});
    for (std::size_t i = 0; i < linhas; ++i) {
        s.emplace_back("   <Row>");
        // The index is a Number cell when it parses as one. The code is always String, so hex
        // letters stay as text. The third cell, under the employee-name heading, is left empty.
        s.push_back(CelulaDados("     ", "s24", true, Celula(cartoes[i], 0)));
        s.push_back(CelulaDados("     ", "s24", false, Celula(cartoes[i], 1)));
        s.emplace_back("     <Cell ss:StyleID=\"s24\"/>");
        s.emplace_back("   </Row>");
    }
    s.emplace_back("  </Table>");
    OpcoesPlanilha(s, false);
    s.emplace_back("</Workbook>");
    return s;
}

platform::Status ExportHistoricoXML(const std::string& path, const std::vector<PlanilhaHistorico>& planilhas)
{
    // The whole workbook is built in memory first and then written by one SalvaLinhas call.
    return SalvaLinhas(path, LinhasHistoricoXML(planilhas));
}

platform::Status ExportCardsXML(const std::string& path, const LinhasGrade& cartoes)
{
    return SalvaLinhas(path, LinhasCardsXML(cartoes));
}

}  // namespace dvq::files
