#pragma once
// The source tree the tests read their peers and files from: TRZ_SOURCE_DIR
// as ctest sets it, else the tree this test program was built from, so that
// a test run by hand finds the same files instead of passing over them.
// The build tree (the programs and drivers a test starts) is found the
// same way, from TRZ_BINARY_DIR.
#include <string>

namespace testing_support {

std::string SourceDir();
std::string BinaryDir();

}  // namespace testing_support
