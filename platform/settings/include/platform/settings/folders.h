#pragma once
// Where the toolkit keeps its files in the user's home, after the XDG base
// directory rules. Read from the environment afresh at every call.
#include <string>
#include <string_view>

namespace platform::settings {

// $<xdgVariable> when it holds an absolute path, else $HOME/<belowHome>
// (the password database's home when HOME is unset).
std::string XdgBaseFolder(const char* xdgVariable, std::string_view belowHome);

// The folder of both hive files: $TRZ_CONFIG_DIR, else $XDG_CONFIG_HOME/TRZ,
// else ~/.config/TRZ.
std::string ConfigFolder();

}  // namespace platform::settings
