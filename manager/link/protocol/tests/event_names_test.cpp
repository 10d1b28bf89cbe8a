#include "dvq/protocol/event_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dvq::protocol {
namespace {

std::size_t Characters(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The event list's column is as wide as one name, so a name of another
// length would shift every column after it; a name left out of the table
// shows up here as an empty one.
TEST(EventNamesTest, EveryNameFillsTwentyCharacters)
{
    for (std::size_t codigo = 0; codigo < NomesEventos().size(); ++codigo)
        EXPECT_EQ(Characters(NomesEventos()[codigo]), 20u) << "code " << codigo;
}

}  // namespace
}  // namespace dvq::protocol
