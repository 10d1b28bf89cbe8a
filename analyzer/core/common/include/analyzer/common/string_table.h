#pragma once
// The analyzer's string table: user texts by numeric id, so that a language
// library can later carry the same ids in another language.
#include "analyzer/common/resource_ids.h"

#include <string>

namespace analyzer {

// The entry `id`, cut to its first 99 characters as the fixed 100-character
// buffer of the resource call allows; empty when there is no such entry.
std::string LoadResString(int id);

// The program's own entry `id`, whatever language library is in use.
std::string LoadProgramString(int id);

// The entry `id` with its first "%u" replaced by the number; the entry is
// never used as a format of its own.
std::string LoadResStringWithNumber(int id, unsigned number);

}  // namespace analyzer
