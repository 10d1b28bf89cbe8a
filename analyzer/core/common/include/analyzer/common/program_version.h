#pragma once
// The program's own version data: its file description and the major and
// minor parts of its file version. The workspace file's header carries them.

namespace analyzer {

inline constexpr const char* kProgramFileDescription = "TRZ";
inline constexpr int kProgramVersionMajor = 2;
inline constexpr int kProgramVersionMinor = 0;

}  // namespace analyzer
