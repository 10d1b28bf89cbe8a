/*
 * Tests EscolheDecodificador, which picks a reply decoder from the two characters after the
 * command's "(" and from the reply's length. It answers Nenhum for an unknown command or length.
 * The command's own checksum is not needed, since "(&A)" and "(&A67)" choose alike.
 */
#include "dvq/protocol/parse_table.h"

#include <gtest/gtest.h>

#include <string>

namespace dvq::protocol {
namespace {

struct ParseCase {
    std::string command;
    std::size_t replyLength;
    Decodificador expected;
};

class ParseTableTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTableTest, PicksTheDecoderByCodeAndLength)
{
    // Only the reply's length matters here, as its content is all '0'.
    const std::string reply(GetParam().replyLength, '0');
    EXPECT_EQ(EscolheDecodificador(GetParam().command, reply), GetParam().expected)
        << GetParam().command << " / " << GetParam().replyLength;
}

using D = Decodificador;

// Some codes take a minimum length (&A from 52, &@ from 70, &S from 18). Others need an exact
// length (?A 37, &W 73), so one character more or less gives Nenhum.
INSTANTIATE_TEST_SUITE_P(
    Polls, ParseTableTest,
    ::testing::Values(ParseCase{"(&A)", 52, D::Abastecimento}, ParseCase{"(&A)", 51, D::Nenhum},
                      ParseCase{"(&A67)", 53, D::Abastecimento},
                      ParseCase{"(&@66)", 84, D::Abastecimento}, ParseCase{"(&@66)", 70, D::Abastecimento},
                      ParseCase{"(&@66)", 69, D::Nenhum}, ParseCase{"(&@66)", 52, D::Nenhum},
                      ParseCase{"(&S)", 18, D::Status}, ParseCase{"(&S)", 17, D::Nenhum},
                      ParseCase{"(?S92)", 51, D::StatusTgx}, ParseCase{"(&V)", 3, D::Visualizacao},
                      ParseCase{"(&V7C)", 2, D::Nenhum}, ParseCase{"(?V95)", 3, D::VisualizacaoTag},
                      ParseCase{"(&F)", 5, D::Diagnostico}, ParseCase{"(&F)", 4, D::Nenhum},
                      ParseCase{"(?D)", 133, D::DiagnosticoSensor}, ParseCase{"(?A80)", 37, D::Cartao},
                      ParseCase{"(?A80)", 38, D::Nenhum}, ParseCase{"(?A80)", 36, D::Nenhum},
                      ParseCase{"(&W7D)", 73, D::Wireless}, ParseCase{"(&W7D)", 74, D::Nenhum},
                      ParseCase{"(&I)", 52, D::Nenhum}, ParseCase{"(&T99N3A)", 16, D::Nenhum},
                      ParseCase{"", 52, D::Nenhum}, ParseCase{"(", 52, D::Nenhum}));

}  // namespace
}  // namespace dvq::protocol
