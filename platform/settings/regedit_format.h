#pragma once
// The REGEDIT4 text form of one hive:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\TRZ\TRZ\Settings]
//   "Font"="TRZ Large, 12"
//   "Autoscroll"=dword:00000001
//   "Placement"=hex:2c,00,00,00
//   @="default value"
//
// Strings escape only "\" and the double quote. Hand-edited files may wrap a
// long hex list over several lines, each but the last ending in "\".
#include "key_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::settings::detail {

struct BrokenLine {
    int number;  // 1-based, of the line's first physical line
    std::string text;
    std::string reason;
};

struct ParsedHive {
    bool isRegedit = false;  // false: the header is missing, nothing was read
    KeyNode root;
    std::vector<BrokenLine> broken;
};

std::string_view HiveName(Hive hive);

ParsedHive ParseHive(std::string_view text, Hive hive);
std::string SerializeHive(const KeyNode& root, Hive hive);

}  // namespace platform::settings::detail
