/*
 * Tests that an identification file name is made only from a code of exactly sixteen hex digits,
 * in either case, with ".log" added. Any other code yields no name. Reading a file yields its
 * first line as the name and its second line as the picture. A code that fails the check, or that
 * has no file, yields kNaoCadastrado and an empty picture.
 */
#include "dvq/files/identification_files.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dvq::files {
namespace {

TEST(IdentificationFilesTest, OnlySixteenHexDigitsNameAFile)
{
    const struct {
        const char* code;
        bool named;
    } cases[] = {
        {"00000000DEADBEEF", true}, {"00000000deadbeef", true}, {"0000000DEADBEEF", false},
        {"00000000DEADBEEF0", false}, {"../../etc/passwd", false}, {"../0000DEADBEEF", false},
        {"0000000DEADBEEF/", false}, {"00000000DEADBEEG", false}, {"", false},
        {"0000 000DEADBEEF", false},
    };
    for (const auto& c : cases) {
        const auto name = NomeArquivoIdentificacao(c.code);
        EXPECT_EQ(name.has_value(), c.named) << c.code;
        if (name) {
            // The name keeps the case of the code as given, so "deadbeef" stays lower case.
            EXPECT_EQ(*name, std::string(c.code) + ".log");
        }
    }
}

TEST(IdentificationFilesTest, FileGivesNameAndPictureAndAnythingElseIsNotRegistered)
{
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.file("program"));
    const std::string program = dir.file("program");
    // The file is Windows-1252 ("\xe3") with CR LF. The expectations below get "João" back as
    // UTF-8 with the line ends stripped.
    testing_support::writeFile(program + "/00000000DEADBEEF.log", "Jo\xe3o da Silva\r\nc:\\fotos\\joao.bmp\r\n");
    testing_support::writeFile(program + "/1111222233334444.log", "Only a name");
    // A file outside the program folder that a crafted code could reach.
    testing_support::writeFile(dir.file("outside.log"), "Secret\r\n/etc/shadow\r\n");

    const auto joao = LeIdentificacao(program, "00000000DEADBEEF");
    EXPECT_EQ(joao.nome, "João da Silva");
    EXPECT_EQ(joao.imagem, "c:\\fotos\\joao.bmp");

    const auto nameOnly = LeIdentificacao(program, "1111222233334444");
    EXPECT_EQ(nameOnly.nome, "Only a name");
    EXPECT_TRUE(nameOnly.imagem.empty());

    // "0123456789ABCDEF" is a valid code with no file behind it. The rest are path tricks. The
    // literal with an embedded "\0" is cut at the NUL when taken as const char*, so it arrives as
    // "../outside.log".
    for (const char* code : {"0123456789ABCDEF", "../outside", "../outside.log\0", "..%2Foutside"}) {
        const auto none = LeIdentificacao(program, code);
        EXPECT_EQ(none.nome, kNaoCadastrado) << code;
        EXPECT_TRUE(none.imagem.empty()) << code;
    }
}

}  // namespace
}  // namespace dvq::files
