/*
 * Table-driven tests of the access helpers: CodigoVersao's reversal of the version characters,
 * CodigoData's sensitivity to each field it reads, and DecideAcesso's order of checks. Each table
 * row carries its own label, which is streamed into the failure message so that a failing row can
 * be identified.
 */
#include "dvq/access/access_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace dvq {
namespace {

// "12.3" gives "321", not "312": the text is reversed character by character, not number by
// number, with the dots dropped.
TEST(AccessCodesTest, VersionCodeIsThePrefixAndTheVersionDigitsBackwards)
{
    const struct {
        const char* prefixo;
        const char* versao;
        const char* codigo;
    } cases[] = {
        {"r7qTecno", "1.31", "r7qTecno131"},
        {"r7qTecno", "2.0.5", "r7qTecno502"},
        {"r7qTecno", "12.3", "r7qTecno321"},
        {"", "1.31", "131"},
        {"ABC", "", "ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodigoVersao(c.prefixo, c.versao), c.codigo) << c.prefixo << " " << c.versao;
}

TEST(AccessCodesTest, DateCodeIsFourDigitsThatChangeWithDayMonthYearAndHour)
{
    const platform::text::DateTime base{2026, 6, 14, 9, 30};
    const std::string code = CodigoData(base);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;

    // The minute is moved to 59 and the code must stay the same, because CodigoData reads only the
    // day, the month, the year modulo 100 and the hour.
    auto changed = base;
    changed.minute = 59;
    EXPECT_EQ(CodigoData(changed), code) << "the minute does not count";
    const struct {
        const char* field;
        int platform::text::DateTime::*member;
    } fields[] = {
        {"day", &platform::text::DateTime::day},
        {"month", &platform::text::DateTime::month},
        {"year", &platform::text::DateTime::year},
        {"hour", &platform::text::DateTime::hour},
    };
    // Each counted field is bumped by one through a pointer to member, and the code must change;
    // this checks only these four neighbours of the base moment.
    for (const auto& f : fields) {
        auto next = base;
        ++(next.*f.member);
        EXPECT_NE(CodigoData(next), code) << f.field;
    }
}

// When one text is two codes at once, the first in the order date code,
// technician password, version code decides the level.
TEST(AccessCodesTest, CodesAreTriedInOrder)
{
    // The password check compares against a captured text, so one value can be made to match two
    // codes at once.
    const auto codigos = [](std::string data, std::string versao, std::string senha) {
        return CodigosAcesso{std::move(data), std::move(versao),
                             [senha](std::string_view texto) { return texto == senha; }};
    };
    const struct {
        const char* what;
        CodigosAcesso codigos;
        const char* tipo;
        const char* senha;
        NivelAcesso nivel;
    } cases[] = {
        {"date code that is also the password", codigos("1234", "v1", "1234"), "T", "1234", kTecnico},
        {"password that is also the version code", codigos("1234", "v1", "v1"), "T", "v1", kTecnicoDebug},
        {"client whatever the password", codigos("1234", "v1", "s"), "Cliente", "nada", kCliente},
        {"only the first letter counts", codigos("1234", "v1", "s"), "cliente", "nada", kNenhum},
        {"no type", codigos("1234", "v1", "s"), "", "1234", kTecnico},
        {"no password check", CodigosAcesso{"1234", "v1", {}}, "T", "v1", kTecnico},
    };
    // The rows show that "1234" matches the date code before the password and gives kTecnico, that
    // lowercase "cliente" falls through to kNenhum, that an empty type skips the client test, and
    // that an empty function is skipped.
    for (const auto& c : cases)
        EXPECT_EQ(DecideAcesso(c.tipo, c.senha, c.codigos), c.nivel) << c.what;
}

}  // namespace
}  // namespace dvq
