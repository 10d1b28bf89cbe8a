#pragma once
// The program's own version data: its file description and the major and
// minor parts of its file version. The workspace file's header carries them.

namespace analyzer {

// The build's version record (analyzer/CMakeLists.txt): the program file
// carries the same.
inline constexpr const char* kProgramFileDescription = TRZ_FILE_DESCRIPTION;
inline constexpr int kProgramVersionMajor = TRZ_VERSION_MAJOR;
inline constexpr int kProgramVersionMinor = TRZ_VERSION_MINOR;

}  // namespace analyzer
