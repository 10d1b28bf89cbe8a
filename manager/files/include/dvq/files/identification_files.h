#pragma once
// Identification files: beside the program, one text file per identifier
// code, named the code + ".log"; line 1 is a name, line 2 the path of a
// picture. A missing file stands for "Não cadastrado" and no picture.
//
// Codes come from the controller and from the tag reader, so only a code of
// exactly 16 hexadecimal digits is ever made into a file name; any other
// text is treated as a code with no file, and so can never name a file
// outside the program's folder.
#include <optional>
#include <string>
#include <string_view>

namespace dvq::files {

inline constexpr std::string_view kNaoCadastrado = "Não cadastrado";
inline constexpr std::size_t kTamanhoCodigoIdentificacao = 16;

struct IdentificacaoCadastrada {
    std::string nome{kNaoCadastrado};
    std::string imagem;   // empty: no picture
};

// code + ".log" for a code of 16 hexadecimal digits, else nothing.
std::optional<std::string> NomeArquivoIdentificacao(std::string_view codigo);

// The name and picture kept for code in folder.
IdentificacaoCadastrada LeIdentificacao(const std::string& pasta, std::string_view codigo);

}  // namespace dvq::files
