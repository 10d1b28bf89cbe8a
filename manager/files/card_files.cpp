/*
 * Writes and reads card lists as text files with one card per line, converting through the
 * protocol's line functions and delegating the file input and output to SalvaLinhas and LeLinhas.
 */
#include "dvq/files/card_files.h"

#include "dvq/files/log_files.h"

#include <sys/stat.h>

#include <cerrno>

namespace dvq::files {

platform::Status SalvaCartoes(const std::string& path, const std::vector<protocol::LinhaCartao>& cartoes)
{
    struct stat info {};
    // Any existing path is refused with EEXIST, including a symbolic link, since lstat does not
    // follow it; a file is never overwritten.
    if (::lstat(path.c_str(), &info) == 0)
        return platform::Status::System(EEXIST, path);
    std::vector<std::string> linhas;
    linhas.reserve(cartoes.size());
    for (const protocol::LinhaCartao& cartao : cartoes)
        linhas.push_back(protocol::LinhaArquivoCartao(cartao));
    return SalvaLinhas(path, linhas);
}

platform::Result<CartoesLidos> LeCartoes(const std::string& path)
{
    auto linhas = LeLinhas(path);
    if (!linhas.ok())
        return linhas.status();
    CartoesLidos lidos;
    // Counts every line from 1, blank lines included, so recusadas holds real file line numbers;
    // for the lines "", "x", the list is {2}.
    int numero = 0;
    for (const std::string& linha : *linhas) {
        ++numero;
        if (linha.empty())
            continue;
        if (auto cartao = protocol::CartaoDoArquivo(linha))
            lidos.cartoes.push_back(std::move(*cartao));
        else
            lidos.recusadas.push_back(numero);
    }
    return lidos;
}

}  // namespace dvq::files
