/*
 * Tests DecodificaPolling, which runs the chosen decoder on a poll reply. It returns a
 * RespostaPolling variant whose alternative marks the record kind, or nothing when the reply does
 * not fit. The helpers build a 51-character status, a lettered fuelling, a 37-character card read,
 * 133-character diagnostics and a wireless reply kTamanhoWireless long. The fuelling reply's
 * acknowledge rule and the status-letter mappings are checked as well.
 */
#include "dvq/protocol/poll_reply.h"

#include "dvq/protocol/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace dvq::protocol {
namespace {

using D = Decodificador;

// "(S" + letters (made up to 32 with "L") + 4 unread + type + marker +
// firmware + unread + monitor + network + battery + ")": 51 characters.
std::string status(std::string letters, char marca = kMarcaAutomacao)
{
    // Letters are padded with 'L' to 32 nozzles, and the later tests read 'L' as a free nozzle.
    letters.resize(32, 'L');
    return "(S" + letters + "0000" "6" + std::string(1, marca) + "3.2" " " "2.0" "G" "7A" ")";
}

std::string fuelling()
{
    return AdicionaCheck("A" "001234" "000567" "2199" "3A" "00B4" "04" "14" "09" "30" "12" "0042" "0001234567" "00");
}

std::string cardRead(char marker = 'A')
{
    // Marker 1 + tag 16 + 16 more make a 33-character body, 37 once framed.
    return AdicionaCheck(std::string(1, marker) + "00000000DEADBEEF" "0C" "14" "09" "30" "12" "000000");
}

// The letter plus 32 × 4 characters make a 129-character body, 133 once framed.
std::string diagnostics(char letter) { return AdicionaCheck(std::string(1, letter) + std::string(32 * 4, 'R')); }

std::string wireless()
{
    std::string body = "W0000";
    // Four characters are left for "(", ")" and the two checksum digits, so the frame is exactly
    // kTamanhoWireless long.
    body.resize(kTamanhoWireless - 4, '0');
    return AdicionaCheck(body);
}

TEST(PollReplyTest, EachDecoderGivesItsRecordOrNothing)
{
    // variant_npos stands for "no record" so it compares directly with index().
    constexpr std::size_t kNada = std::variant_npos;
    const struct {
        const char* what;
        Decodificador decoder;
        std::string reply;
        std::size_t record;   // index into RespostaPolling, kNada for none
    } cases[] = {
        {"fuelling", D::Abastecimento, fuelling(), 0},
        {"fuelling that does not decode", D::Abastecimento, "(garbage)", 0},
        {"status", D::Status, status("ABL"), 1},
        {"status of another letter", D::Status, "(X" + std::string(40, 'B') + ")", kNada},
        {"identifier status", D::StatusTgx, status("ABL", kMarcaIdentificador), 2},
        {"identifier status from the controller", D::StatusTgx, status("ABL"), kNada},
        {"live view", D::Visualizacao, "(04001234)", 3},
        {"partial live view", D::Visualizacao, "(0400123)", kNada},
        {"live view tags", D::VisualizacaoTag, "(0400000000DEADBEEF)", 4},
        {"pump diagnostics", D::Diagnostico, diagnostics('F'), 5},
        {"sensor diagnostics", D::DiagnosticoSensor, diagnostics('D'), 5},
        {"diagnostics of another letter", D::Diagnostico, diagnostics('X'), kNada},
        {"wireless", D::Wireless, wireless(), 6},
        {"card read", D::Cartao, cardRead(), 7},
        {"card read with nothing read", D::Cartao, cardRead('#'), 7},
        {"no decoder", D::Nenhum, status("ABL"), kNada},
    };
    // "(garbage)" still yields index 0 because the fuelling alternative keeps the raw text. A card
    // read with marker '#' likewise yields index 7.
    for (const auto& c : cases) {
        const auto resposta = DecodificaPolling(c.decoder, c.reply);
        EXPECT_EQ(resposta ? resposta->index() : kNada, c.record) << c.what;
    }
}

TEST(PollReplyTest, DiagnosticsFollowTheRepliesLetterNotTheCommand)
{
    const struct {
        Decodificador decoder;
        char letter;
    } cases[] = {
        {D::Diagnostico, 'F'},
        {D::Diagnostico, 'D'},
        {D::DiagnosticoSensor, 'F'},
        {D::DiagnosticoSensor, 'D'},
    };
    for (const auto& c : cases) {
        // Either diagnostics decoder accepts an 'F' or a 'D' reply.
        const auto resposta = DecodificaPolling(c.decoder, diagnostics(c.letter));
        ASSERT_TRUE(resposta && std::holds_alternative<TDiagnostico>(*resposta)) << c.letter;
        EXPECT_EQ(std::get<TDiagnostico>(*resposta).letra, c.letter);
    }
}

TEST(PollReplyTest, FuellingKeepsItsTextAndSaysWhetherToAcknowledge)
{
    const struct {
        std::string reply;
        bool nenhum;
        bool confirmavel;
        bool campos;
    } cases[] = {
        {"(0)", true, false, false},
        {"(" + std::string(31, '0') + ")", false, false, false},   // 33 characters
        {"(" + std::string(32, '0') + ")", false, true, true},     // 34: an older controller's fuelling
        {fuelling(), false, true, true},
    };
    // "(0)" means no fuelling, and 33 characters are neither "none" nor acknowledgeable. At 34
    // characters the fields decode and the reply may be acknowledged.
    for (const auto& c : cases) {
        const RespostaAbastecimento r = DecodificaRespostaAbastecimento(c.reply);
        EXPECT_EQ(r.texto, c.reply);
        EXPECT_EQ(r.Nenhum(), c.nenhum) << c.reply;
        EXPECT_EQ(r.Confirmavel(), c.confirmavel) << c.reply;
        EXPECT_EQ(r.abastecimento.has_value(), c.campos) << c.reply;
    }
    EXPECT_EQ(DecodificaRespostaAbastecimento(fuelling()).abastecimento->bico, "04");
}

TEST(PollReplyTest, StatusLettersBecomeNozzleStatesOnlyFromLongReplies)
{
    using S = TStatusBico;
    // A, B, L, P, E, F and C map to states, and Z maps to none.
    const auto full = DecodificaStatusBicos(status("ABLPEFCZ"));
    ASSERT_TRUE(full);
    const std::optional<S> expected[] = {S::Abastecendo, S::Bloqueada, S::Livre,    S::Pronta,
                                         S::AguardaLiberacao, S::Falha, S::Concluiu, std::nullopt};
    for (std::size_t k = 0; k < std::size(expected); ++k)
        EXPECT_EQ(full->bicos[k], expected[k]) << "nozzle " << k + 1;

    // 31 letters in 34 characters: the last nozzle has none.
    const auto shorter = DecodificaStatusBicos("(S" + std::string(31, 'B') + ")");
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->bicos[30], S::Bloqueada);
    EXPECT_EQ(shorter->bicos[31], std::nullopt);

    // Refused: 33 characters, a letter other than S, and "(S" alone.
    for (const std::string& refused : {"(S" + std::string(30, 'B') + ")", "(X" + std::string(40, 'B') + ")",
                                       std::string("(S")})
        EXPECT_FALSE(DecodificaStatusBicos(refused)) << refused;
}

TEST(PollReplyTest, IdentifierStatusNeedsTheWholeReplyWithItsMarker)
{
    using T = TStatusTag;
    // Here C and E have their own states, P maps to none, and the 'L' padding reads Livre up to
    // nozzle 32.
    const auto tgx = DecodificaStatusTgx(status("ABCLEFP", kMarcaIdentificador));
    ASSERT_TRUE(tgx);
    const std::optional<T> expected[] = {T::Abastecendo, T::Bloqueada, T::Concluiu, T::Livre,
                                         T::Espera,      T::Falha,     std::nullopt};
    for (std::size_t k = 0; k < std::size(expected); ++k)
        EXPECT_EQ(tgx->bicos[k], expected[k]) << "nozzle " << k + 1;
    EXPECT_EQ(tgx->bicos[31], T::Livre);

    const std::string good = status("", kMarcaIdentificador);
    std::string otherLetter = good;
    otherLetter[1] = 'X';
    // Refused: the controller's marker, 50 characters, 52 characters, and a letter other than S.
    const std::string refusedReplies[] = {status(""), good.substr(0, 49) + ")", good.substr(0, 50) + "A)", otherLetter};
    for (const std::string& refused : refusedReplies)
        EXPECT_FALSE(DecodificaStatusTgx(refused)) << refused;
}

}  // namespace
}  // namespace dvq::protocol
