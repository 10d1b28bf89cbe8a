#pragma once
// What the frame's Language command needs of the program: the languages on
// offer, the one chosen, and the switch to another.
#include "analyzer/resources/language_library.h"

#include <string>
#include <vector>

namespace analyzer {

class LanguageChooser {
public:
    virtual ~LanguageChooser() = default;
    virtual std::vector<LanguageChoice> Choices() = 0;
    // The file name in the settings; kProgramResources for the program's own.
    virtual std::string Current() = 0;
    // Makes the language of `file` the one in use; false when that failed
    // (the user was told, and the program's own texts are in use).
    virtual bool Choose(const std::string& file) = 0;
};

}  // namespace analyzer
