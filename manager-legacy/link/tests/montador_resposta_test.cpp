// Reply assembly from the characters of the line.
#include "montador_resposta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dvq::legacy {
namespace {

std::vector<std::string> Monta(MontadorResposta& m, std::string_view linha)
{
    std::vector<std::string> respostas;
    for (char c : linha)
        if (auto r = m.Recebe(c))
            respostas.push_back(*r);
    return respostas;
}

TEST(MontadorResposta, SplitsTheLineIntoReplies)
{
    struct Caso {
        const char* linha;
        std::vector<std::string> respostas;
    } casos[] = {
        {"(&H)", {"(&H)"}},
        {"(A)(B)", {"(A)", "(B)"}},
        {"lixo(A)", {"(A)"}},
        {"(AB(C)", {"(C)"}},
        // A stray ")" after a reply is no second copy of it.
        {"(SLL))", {"(SLL)"}},
        {"(A))(B)", {"(A)", "(B)"}},
        {")", {}},
        {"(A", {}},
    };
    for (const auto& c : casos) {
        MontadorResposta m;
        EXPECT_EQ(Monta(m, c.linha), c.respostas) << c.linha;
    }
}

TEST(MontadorResposta, AReplyMayComeInPieces)
{
    MontadorResposta m;
    EXPECT_TRUE(Monta(m, "(S").empty());
    EXPECT_TRUE(Monta(m, "LLF").empty());
    EXPECT_EQ(Monta(m, ")"), std::vector<std::string>{"(SLLF)"});
    EXPECT_TRUE(Monta(m, ")").empty());
}

}  // namespace
}  // namespace dvq::legacy
