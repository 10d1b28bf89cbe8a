/*
 * Gives the source and build folders from TRZ_SOURCE_DIR and TRZ_BINARY_DIR when set and
 * non-empty, else the compiled-in paths.
 */
#include "testing/source_tree.h"

#include <cstdlib>

namespace testing_support {

std::string SourceDir()
{
    const char* fromCtest = std::getenv("TRZ_SOURCE_DIR");
    return fromCtest && *fromCtest ? fromCtest : TRZ_BUILT_FROM_SOURCE_DIR;
}

std::string BinaryDir()
{
    const char* fromCtest = std::getenv("TRZ_BINARY_DIR");
    return fromCtest && *fromCtest ? fromCtest : TRZ_BUILT_INTO_BINARY_DIR;
}

}  // namespace testing_support
