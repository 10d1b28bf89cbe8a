#pragma once
// Spreadsheet workbooks (the XML format of office spreadsheet programs) of
// the fuelling history and of the card list, one element per line.
//
// The file is Windows-1252 with CR LF line ends like the manager's other
// files, and its declaration says so: a spreadsheet program reads "Preço" as
// written. Every cell text is escaped; a character Windows-1252 has no form
// for goes out as a character reference, so nothing turns into "?". A cell
// meant as a number whose text is no number goes into a String cell, which a
// reader accepts, rather than a Number cell it would refuse.
//
// The workbook is written to a temporary file and renamed over the target:
// a failure leaves no half workbook, and the status says what failed.
#include "platform/status/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace dvq::files {

// The rows of a grid below its title row (grid row 1 first), each a list of
// cell texts from column 0. Missing cells read as empty.
using LinhasGrade = std::vector<std::vector<std::string>>;

struct PlanilhaHistorico {
    std::string nome;  // "Todos", "Bico 01", ...
    LinhasGrade linhas;
};

// Every "," of texto as ".".
std::string PontoDecimal(std::string_view texto);

// texto escaped for XML character data and attribute values.
std::string EscapaXml(std::string_view texto);

// The history workbook: one worksheet per grid, in order. A sheet's rows end
// before the first row whose column 0 is empty or whose nozzle is "FF".
std::vector<std::string> LinhasHistoricoXML(const std::vector<PlanilhaHistorico>& planilhas);
platform::Status ExportHistoricoXML(const std::string& path, const std::vector<PlanilhaHistorico>& planilhas);

// The card workbook: index and code of each row, up to the first row whose
// column 0 is empty or "FFFF".
std::vector<std::string> LinhasCardsXML(const LinhasGrade& cartoes);
platform::Status ExportCardsXML(const std::string& path, const LinhasGrade& cartoes);

}  // namespace dvq::files
