#pragma once
// The manager's log files: the history log (the full text of the history
// page, one line per record "[nnnn] " + record, other lines as they stand)
// and the event log (one event per line in fixed columns). Both are
// Windows-1252 with CR LF line ends, and their columns count 8-bit
// characters. Lines are UTF-8 inside the program.
//
// Files are written whole to a temporary file that is renamed over the
// target, so a failed save leaves no half file; the status says what failed.
#include "platform/status/status.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dvq::files {

// Writes the lines, each ended by CR LF; an existing file is replaced.
platform::Status SalvaLinhas(const std::string& path, const std::vector<std::string>& linhas);
// Every line of the file, without its line end.
platform::Result<std::vector<std::string>> LeLinhas(const std::string& path);

// A line of a history log as the loader takes it.
struct LinhaLogHistorico {
    enum class Tipo {
        Vazia,      // ends there
        Registro,   // "[" + 4 digits + "] " + record
        Texto,      // back to the full text unchanged (also "[bb] " block lines)
        Invalida,   // "[" but no record number: the load stops
    };
    Tipo tipo = Tipo::Vazia;
    long numero = 0;
    std::string registro;
};
LinhaLogHistorico ClassificaLinhaHistorico(std::string_view linha);

// The event grid's cells: number, version, date, event, P1..P5, reply.
using CelulasEvento = std::array<std::string, 10>;

// One event log line: number (4), " - ", version (3), " - ", date (as it
// stands, at most 50), " - ", event (25, padded), " - ", P1..P5 (2 each,
// separated by ","), " - ", the whole reply.
std::string LinhaArquivoEventos(const CelulasEvento& celulas);
// The cells back from a line, by its columns: 1..4, 8..10, 14..30, 34..58,
// 62..63, 65..66, 68..69, 71..72, 74..75 and the reply from 79 on.
CelulasEvento CelulasArquivoEventos(std::string_view linha);

// Writes a new event log; a file already there is left alone and the status
// is EEXIST.
platform::Status SalvaEventos(const std::string& path, const std::vector<CelulasEvento>& eventos);

}  // namespace dvq::files
