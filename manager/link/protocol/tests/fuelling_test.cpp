/*
 * Tests DecodificaAbastecimento and DecodificaRegistroLog on replies built from one 48-character
 * body, which AdicionaCheck frames to 52 characters. A polled fuelling may carry a letter after
 * "(", tags after the body, or end after the minute. A stored record must also name the requested
 * address, or be blank or erased. Amounts come back as text with a comma placed by the two decimal
 * codes. Fields that fail to parse stay as text instead of throwing.
 */
#include "dvq/protocol/fuelling.h"

#include <gtest/gtest.h>

#include <string>

#include "dvq/protocol/frame.h"

namespace dvq::protocol {
namespace {

// Body 1..48 of a fuelling: total, volume, price, price code, volume code,
// duration, nozzle, day, hour, minute, month, address, totaliser, two spare.
std::string body(std::string_view codes = "3A", std::string_view address = "0042")
{
    // Widths 6+6+4+2+4+2+2+2+2+2+4+10+2 make 48. The codes sit at offset 16 and the duration at
    // offset 18.
    return "001234" "000567" "2199" + std::string(codes) + "00B4" "04" "14" "09" "30" "12" +
           std::string(address) + "0001234567" "00";
}

constexpr std::string_view kTag1 = "00000000DEADBEEF";
constexpr std::string_view kTag2 = "1111222233334444";

TEST(FuellingTest, StandardReplyGivesEveryField)
{
    const std::string reply = AdicionaCheck(body());
    ASSERT_EQ(reply.size(), 52u);
    const auto a = DecodificaAbastecimento(reply);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->letra, '\0');
    // With codes "3A" the total and volume get two decimals and the price gets three. Duration
    // 00B4 is 180.
    EXPECT_EQ(a->total, "0012,34");
    EXPECT_EQ(a->volume, "0005,67");
    EXPECT_EQ(a->precoUnitario, "2,199");
    EXPECT_EQ(a->Duracao(), 0xB4u);
    EXPECT_EQ(a->bico, "04");
    EXPECT_EQ(a->dia, "14");
    EXPECT_EQ(a->hora, "09");
    EXPECT_EQ(a->minuto, "30");
    EXPECT_EQ(a->mes, "12");
    EXPECT_EQ(a->endereco, "0042");
    // The ten-digit totaliser takes two decimals: "0001234567" becomes "00012345,67".
    EXPECT_EQ(a->totalizador, "00012345,67");
    EXPECT_EQ(a->tag1, "");
    EXPECT_EQ(a->tag2, "");
}

TEST(FuellingTest, LetterAfterTheParenthesisIsDropped)
{
    for (char letter : {'A', '@'}) {
        std::string reply = AdicionaCheck(body());
        // The letter is inserted after framing, so it is outside the checksum. The fields still
        // decode to the same values after it.
        reply.insert(1, 1, letter);
        const auto a = DecodificaAbastecimento(reply);
        ASSERT_TRUE(a) << letter;
        EXPECT_EQ(a->letra, letter);
        EXPECT_EQ(a->total, "0012,34");
        EXPECT_EQ(a->totalizador, "00012345,67");
    }
}

TEST(FuellingTest, ExtendedReplyCarriesTheTags)
{
    const std::string both = AdicionaCheck(body() + std::string(kTag1) + std::string(kTag2));
    // 52 + two 16-character tags = 84. The second pass of the loop prefixes '@', making 85.
    ASSERT_EQ(both.size(), 84u);
    for (const std::string& reply : {both, "(@" + both.substr(1)}) {
        const auto a = DecodificaAbastecimento(reply);
        ASSERT_TRUE(a) << reply;
        EXPECT_EQ(a->tag1, kTag1);
        EXPECT_EQ(a->tag2, kTag2);
    }
    // One tag plus '@' gives 69 characters, and tag2 stays empty.
    const auto one = DecodificaAbastecimento("(@" + AdicionaCheck(body() + std::string(kTag1)).substr(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->tag1, kTag1);
    EXPECT_EQ(one->tag2, "");
}

TEST(FuellingTest, OlderShortReplyEndsAfterTheMinute)
{
    // The first 30 body characters end with the minute and frame to 34. The later fields come back
    // empty.
    const std::string reply = AdicionaCheck(body().substr(0, 30));
    ASSERT_EQ(reply.size(), 34u);
    const auto a = DecodificaAbastecimento(reply);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->minuto, "30");
    EXPECT_EQ(a->mes, "");
    EXPECT_EQ(a->endereco, "");
    EXPECT_EQ(a->totalizador, "");
}

struct CodesCase {
    std::string codes;
    std::string total;
    std::string volume;
    std::string price;
};

class DecimalCodesTest : public ::testing::TestWithParam<CodesCase> {};

// The first code character places the price comma: 3 gives three decimals, 2 gives two, 1 gives
// one, 9 gives none. With volume code F or 5 the total takes the volume's decimals, but with E
// only the volume changes. An unknown pair leaves all three numbers bare.
TEST_P(DecimalCodesTest, PlaceTheDecimalComma)
{
    const auto a = DecodificaAbastecimento(AdicionaCheck(body(GetParam().codes)));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->total, GetParam().total);
    EXPECT_EQ(a->volume, GetParam().volume);
    EXPECT_EQ(a->precoUnitario, GetParam().price);
}

// Total "001234", volume "000567", price "2199".
INSTANTIATE_TEST_SUITE_P(Codes, DecimalCodesTest,
                         ::testing::Values(CodesCase{"3A", "0012,34", "0005,67", "2,199"},
                                           CodesCase{"2E", "0012,34", "000,567", "21,99"},
                                           CodesCase{"1F", "001,234", "000,567", "219,9"},
                                           CodesCase{"95", "00123,4", "00056,7", "2199"},
                                           CodesCase{"X?", "001234", "000567", "2199"}));

TEST(FuellingTest, GarbledFieldsStayTextAndNeverThrow)
{
    std::string b = body();
    // Both replacements keep their field's length, so every later offset stays put.
    b.replace(18, 4, "ZZ!?");  // duration
    b.replace(0, 6, "12ab!?");
    const auto a = DecodificaAbastecimento(AdicionaCheck(b));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->Duracao());
    // The comma is placed by position even in a garbled total: "12ab!?" becomes "12ab,!?".
    EXPECT_EQ(a->total, "12ab,!?");
}

TEST(FuellingTest, RefusesWhatIsNotAFuelling)
{
    const std::string good = AdicionaCheck(body());
    // Refused in turn: "(0)", an empty reply, "()", a reply missing ")", one missing "(", a
    // 29-character body framed to 33, a letter with no body, and a '@' reply of 33 characters.
    for (const std::string& reply :
         {std::string("(0)"), std::string(""), std::string("()"), good.substr(0, good.size() - 1),
          good.substr(1), AdicionaCheck(body().substr(0, 29)), std::string("(A)"),
          std::string("(@") + std::string(30, '0') + ")"})
        EXPECT_FALSE(DecodificaAbastecimento(reply)) << reply;
}

std::string record(std::string_view address, std::string_view tail = "")
{
    return AdicionaCheck(body("3A", address) + std::string(tail));
}

TEST(RegistroLogTest, AcceptsTheRequestedBlankOrErasedAddress)
{
    for (std::string_view address : {"0042", "FFFF"}) {
        // For record 42 the address must read "0042", and "FFFF" is also accepted. Neither is
        // flagged blank or erased, unlike an all-'0' or all-'F' body.
        const auto r = DecodificaRegistroLog(record(address), 42);
        ASSERT_TRUE(r) << address;
        EXPECT_EQ(r->registro.endereco, address);
        EXPECT_FALSE(r->vazio);
        EXPECT_FALSE(r->apagado);
    }
    EXPECT_FALSE(DecodificaRegistroLog(record("0041"), 42));
    // "42" shortens the body to 46 characters.
    EXPECT_FALSE(DecodificaRegistroLog(record("42"), 42));
    // Record 0's late reply is not record 42's; only a slot never written
    // answers "0000" for any number.
    EXPECT_FALSE(DecodificaRegistroLog(record("0000"), 42));
    EXPECT_TRUE(DecodificaRegistroLog(record("0000"), 0));
}

TEST(RegistroLogTest, ExtendedRecordCarriesTagOne)
{
    const std::string reply = record("0007", std::string(kTag1) + "000000");
    // 48 + 16 tag + 6 filler = 70 body characters, 74 once framed.
    ASSERT_EQ(reply.size(), kTamanhoRegistroEstendido);
    const auto r = DecodificaRegistroLog(reply, 7);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->registro.tag1, kTag1);
}

TEST(RegistroLogTest, NeverWrittenAndErasedSlots)
{
    // Fifty '0' characters inside parentheses are accepted for any number, even 9999, and marked
    // blank.
    const auto blank = DecodificaRegistroLog("(" + std::string(50, '0') + ")", 9999);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->vazio);
    EXPECT_FALSE(blank->apagado);

    const auto erased = DecodificaRegistroLog(AdicionaCheck(std::string(48, 'F')), 5);
    ASSERT_TRUE(erased);
    EXPECT_TRUE(erased->apagado);
    EXPECT_FALSE(erased->vazio);
}

TEST(RegistroLogTest, RefusesBadLengthOrChecksum)
{
    std::string badSum = record("0042");
    // size − 2 is the last checksum digit. Swapping it between '0' and '1' breaks the sum but
    // keeps the length.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    const std::string good = record("0042");
    // Refused: a bad sum, 51 characters, an extra ")", a "(" before a cut frame, a 49-character
    // body, 51 zeros in parentheses, and an empty reply.
    for (const std::string& reply :
         {badSum, good.substr(0, 51), good + ")", "(" + good.substr(0, 51), record("0042", "0"),
          std::string("(" + std::string(49, '0') + ")"), std::string()})
        EXPECT_FALSE(DecodificaRegistroLog(reply, 42)) << reply;
}

}  // namespace
}  // namespace dvq::protocol
