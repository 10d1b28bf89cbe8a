#pragma once
// The end of an in-place edit, as the editors report it to their list: the
// row and column edited and the text, or no text when the edit was
// cancelled.
#include <optional>
#include <string>

namespace analyzer {

struct EndEdit {
    int row = -1;
    int column = 0;
    std::optional<std::string> text;
};

}  // namespace analyzer
