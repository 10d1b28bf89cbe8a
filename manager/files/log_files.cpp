/*
 * Writes and reads line-based text files whose bytes are Windows-1252 with CR LF ends, and formats
 * and parses the fixed-column event lines. It also sorts history log lines into records, plain
 * text and invalid lines. SalvaLinhas is the one writer: SalvaEventos builds each line with
 * LinhaArquivoEventos and hands the whole list to it. All column cutting and padding happen on the
 * 8-bit form, so widths count bytes rather than UTF-8 units, and each line goes back to UTF-8 only
 * at the end.
 */
#include "dvq/files/log_files.h"

#include "platform/files/replace_file.h"
#include "platform/text/cp1252.h"
#include "platform/text/cp1252_file.h"
#include "platform/text/strict_number.h"

#include <cerrno>
#include <sys/stat.h>

namespace dvq::files {

namespace {

using platform::text::Cp1252ToUtf8;
using platform::text::Utf8ToCp1252;

constexpr std::string_view kFimDeLinha = "\r\n";
constexpr std::string_view kSeparador = " - ";

// Characters position..position + width - 1 (1-based) of an 8-bit line,
// as far as the line holds them.
std::string coluna(std::string_view linha, std::size_t posicao, std::size_t largura)
{
    // Guards substr, which throws when its start passes the end. For a 60-byte line, column 62
    // reads as empty.
    if (posicao > linha.size())
        return {};
    return Cp1252ToUtf8(linha.substr(posicao - 1, largura));
}

// Cuts after conversion so the width counts Windows-1252 bytes: "Ação" is 4 bytes here but 6 in
// UTF-8.
std::string primeiros(const std::string& utf8, std::size_t largura)
{
    return Utf8ToCp1252(utf8).substr(0, largura);
}

}  // namespace

platform::Status SalvaLinhas(const std::string& path, const std::vector<std::string>& linhas)
{
    std::string bytes;
    for (const std::string& linha : linhas) {
        bytes += Utf8ToCp1252(linha);
        bytes += kFimDeLinha;
    }
    // The whole file is assembled in memory and ReplaceFile receives it in one call.
    return platform::files::ReplaceFile(path, bytes);
}

platform::Result<std::vector<std::string>> LeLinhas(const std::string& path)
{
    platform::text::Cp1252FileReader leitor;
    // errno is read right after the failed Open, before another call can overwrite it.
    if (!leitor.Open(path))
        return platform::Status::System(errno, "cannot open " + path);
    std::vector<std::string> linhas;
    while (auto linha = leitor.ReadLine())
        linhas.push_back(std::move(*linha));
    // A ReadLine with no line means either end of file or a read error; errorText tells them
    // apart, so a failed read is not taken for a shorter file.
    const std::string erro = leitor.errorText();
    if (!erro.empty())
        return platform::Status::Error(platform::StatusCode::SystemError, erro);
    return linhas;
}

LinhaLogHistorico ClassificaLinhaHistorico(std::string_view linha)
{
    LinhaLogHistorico saida;
    if (linha.empty())
        return saida;
    if (linha.front() != '[') {
        saida.tipo = LinhaLogHistorico::Tipo::Texto;
        return saida;
    }
    // The size check makes substr(1, 4) hold four characters, so a short line such as "[12" cannot
    // pass as a number. "[0012] abc" gives numero 12 and registro "abc".
    if (const auto numero = linha.size() >= 5 ? platform::text::ParseDigits(linha.substr(1, 4)) : std::nullopt) {
        saida.tipo = LinhaLogHistorico::Tipo::Registro;
        saida.numero = static_cast<long>(*numero);
        // Index 7 skips the "[nnnn] " prefix; a line of 7 bytes or fewer has an empty record.
        saida.registro = linha.size() > 7 ? std::string(linha.substr(7)) : std::string();
        return saida;
    }
    // The address blocks of the older controllers are kept in the text as
    // "[bb] " + reply.
    if (linha.size() >= 5 && platform::text::IsAllDigits(linha.substr(1, 2)) && linha.substr(3, 2) == "] ") {
        saida.tipo = LinhaLogHistorico::Tipo::Texto;
        return saida;
    }
    // Any other '[' line, such as "[1]" or "[ab] ", ends the load.
    saida.tipo = LinhaLogHistorico::Tipo::Invalida;
    return saida;
}

std::string LinhaArquivoEventos(const CelulasEvento& c)
{
    // Only the event is padded, to 25 bytes. With a 4-byte number, a 3-byte version and a 17-byte
    // date, the event starts at column 34 and P1 at 62, the columns CelulasArquivoEventos reads.
    std::string evento = primeiros(c[3], 25);
    evento.resize(25, ' ');
    std::string linha = primeiros(c[0], 4);
    linha += kSeparador;
    linha += primeiros(c[1], 3);
    linha += kSeparador;
    linha += primeiros(c[2], 50);
    linha += kSeparador;
    linha += evento;
    linha += kSeparador;
    // Commas go only between the five cells: "P1,P2,P3,P4,P5".
    for (std::size_t p = 4; p <= 8; ++p) {
        linha += primeiros(c[p], 2);
        if (p < 8)
            linha += ',';
    }
    linha += kSeparador;
    linha += Utf8ToCp1252(c[9]);
    // The reply is not cut, so the line has no fixed length; it is built in 8-bit form and
    // returned as UTF-8.
    return Cp1252ToUtf8(linha);
}

CelulasEvento CelulasArquivoEventos(std::string_view utf8)
{
    // Columns are taken from the 8-bit form, the same form LinhaArquivoEventos measured them in.
    const std::string linha = Utf8ToCp1252(utf8);
    // Each pair is a 1-based start and a width, in cell order.
    static constexpr std::size_t kColunas[9][2] = {{1, 4},   {8, 3},   {14, 17}, {34, 25}, {62, 2},
                                                    {65, 2}, {68, 2}, {71, 2},  {74, 2}};
    CelulasEvento c;
    for (std::size_t i = 0; i < 9; ++i)
        c[i] = coluna(linha, kColunas[i][0], kColunas[i][1]);
    // The whole reply is read back too, so that a loaded log saves as it was.
    c[9] = coluna(linha, 79, std::string::npos);
    return c;
}

platform::Status SalvaEventos(const std::string& path, const std::vector<CelulasEvento>& eventos)
{
    struct stat info {};
    // Any entry at the path stops the save with EEXIST. Because lstat does not follow links, this
    // includes a symbolic link whether or not it points anywhere.
    if (::lstat(path.c_str(), &info) == 0)
        return platform::Status::System(EEXIST, path);
    std::vector<std::string> linhas;
    linhas.reserve(eventos.size());
    for (const CelulasEvento& evento : eventos)
        linhas.push_back(LinhaArquivoEventos(evento));
    return SalvaLinhas(path, linhas);
}

}  // namespace dvq::files
