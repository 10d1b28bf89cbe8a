/*
 * Turns an identifier code into a file name only when it is 16 hex digits, then reads that file's
 * first two lines as name and picture. Each failing step returns the defaults of
 * IdentificacaoCadastrada.
 */
#include "dvq/files/identification_files.h"

#include "platform/text/cp1252_file.h"
#include "platform/text/strict_number.h"

namespace dvq::files {

std::optional<std::string> NomeArquivoIdentificacao(std::string_view codigo)
{
    if (codigo.size() != kTamanhoCodigoIdentificacao || !platform::text::IsAllHexDigits(codigo))
        return std::nullopt;
    return std::string(codigo) + ".log";
}

IdentificacaoCadastrada LeIdentificacao(const std::string& pasta, std::string_view codigo)
{
    IdentificacaoCadastrada cadastro;
    const auto nome = NomeArquivoIdentificacao(codigo);
    if (!nome)
        return cadastro;
    platform::text::Cp1252FileReader arquivo;
    if (!arquivo.Open(pasta + "/" + *nome))
        return cadastro;
    if (auto linha = arquivo.ReadLine())
        cadastro.nome = std::move(*linha);
    // A file with a single line keeps the name and leaves the picture empty; a missing second line
    // is not an error.
    if (auto linha = arquivo.ReadLine())
        cadastro.imagem = std::move(*linha);
    return cadastro;
}

}  // namespace dvq::files
