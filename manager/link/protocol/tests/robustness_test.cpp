// Every decoder against every cut and every one-character change of every
// good reply: a decoder may answer "not valid", but it never throws and never
// reads outside the reply (the sanitizers see to that).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dvq/protocol/frame.h"
#include "every_decoder.h"

namespace dvq::protocol {
namespace {

// Gives one good reply for each decoder's layout. The fuelling body appears twice, alone and with
// two sixteen-character tags appended.
std::vector<std::string> GoodReplies()
{
    const std::string fuelling =
        "0012340005672199" "3A" "00B4" "04" "14" "09" "30" "12" "0042" "0001234567" "00";
    return {
        AdicionaCheck(fuelling),
        AdicionaCheck(fuelling + "00000000DEADBEEF" "1111222233334444"),
        "(" + std::string(50, '0') + ")",
        "(S" + std::string(32, 'L') + "00006V3.1 2.0G7A)",
        "(0400123405000560)",
        "(0400000000DEADBEEF)",
        AdicionaCheck("F" + std::string(128, 'R')),
        AdicionaCheck("W0000" + std::string(64, '5')),
        AdicionaCheck("A00000000DEADBEEF0C14093012000000"),
        AdicionaCheck("00000012000040" "00000000DEADBEEF" "0800170000000000" "21"),
        "(M04)",
        "(M?t)",
        AdicionaCheck("TL0412345678"),
        "(TG991234567849)",
        "(P0030)",
        AdicionaCheck("E00000215F3A2B1001020304053331"),
        AdicionaCheck("C01W3A0104"),
        "(01020304050607080910111213141516)",
    };
}

// For a reply of n characters this gives n + 1 prefixes from empty to whole, 8n one-character
// changes, and two longer forms. For example, "(M04)" yields 6 + 40 + 2 = 48 variants.
std::vector<std::string> Variants(const std::string& good)
{
    std::vector<std::string> variants;
    for (std::size_t n = 0; n <= good.size(); ++n)
        variants.push_back(good.substr(0, n));
    for (std::size_t at = 0; at < good.size(); ++at)
        for (char c : {'(', ')', 'Z', '#', '\0', '\xFF', '0', 'F'}) {
            std::string changed = good;
            changed[at] = c;
            variants.push_back(changed);
        }
    variants.push_back(good + ")");
    // A doubled reply tests a second frame arriving after a whole one.
    variants.push_back(good + good);
    return variants;
}

TEST(DecoderRobustnessTest, AnyCutOrChangedCharacterIsSafe)
{
    // Each variant goes to every decoder at once. Only exceptions are checked here, not what each
    // decoder returns.
    for (const std::string& good : GoodReplies())
        for (const std::string& reply : Variants(good))
            EXPECT_NO_THROW(RunEveryDecoder(reply)) << reply;
}

}  // namespace
}  // namespace dvq::protocol
