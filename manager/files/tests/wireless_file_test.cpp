/*
 * Tests that ExisteArquivoWireless finds only a file named exactly dvqwi.ini at the top of the
 * folder that TRZ_DRIVE_C points to. Each case gets a fresh folder and environment.
 */
#include "dvq/files/wireless_file.h"

#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <string>

namespace dvq::files {
namespace {

TEST(WirelessFileTest, OnlyTheFileAtTheTopOfTheDriveFolderCounts)
{
    const struct {
        const char* written;  // relative to the drive folder, nullptr for nothing
        bool existe;
    } cases[] = {
        {nullptr, false},
        {"dvqwi.ini", true},
        {"dvqwi.ini.bak", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written ? c.written : "(nothing)");
        testing_support::TempDir drive;
        // The drive variable points at this case's folder only while the case runs.
        testing_support::ScopedEnv driveEnv("TRZ_DRIVE_C", drive.path());
        if (c.written)
            testing_support::writeFile(drive.file(c.written), "");
        EXPECT_EQ(ExisteArquivoWireless(), c.existe);
    }
}

}  // namespace
}  // namespace dvq::files
