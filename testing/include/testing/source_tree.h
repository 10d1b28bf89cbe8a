#pragma once
// The source tree the tests read their peers and files from: TRZ_SOURCE_DIR
// as ctest sets it, else the tree this test program was built from, so that
// a test run by hand finds the same files instead of passing over them.
#include <string>

namespace testing_support {

std::string SourceDir();

}  // namespace testing_support
