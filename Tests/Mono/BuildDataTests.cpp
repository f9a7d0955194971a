// The data builder as the scripting suites start it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Tests/Common/TestTempFolder.h"
#include "Tests/Mono/MonoTestSupport.h"

namespace build_data_tests
{
namespace fs = std::filesystem;

// The paths reach the builder as they are: a quote and a space in a folder's
// name (a clone's folder, a temporary folder) change no command.
TEST(MonoTestBuildData, BuildsFromAndIntoFoldersWhosePathsHoldAQuoteAndASpace)
{
    const std::string root = MakeTestTempFolder("build_data");
    ASSERT_FALSE(root.empty());
    const fs::path folder = fs::path(root) / "it's a folder";
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy(ORVIX_TEST_ASSETS, folder / "Assets", fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const bool built = MonoTest::BuildDataInto((folder / "Data").string(), {"--assets", (folder / "Assets").string()});
    const bool written = fs::exists(folder / "Data" / "mainData");
    EXPECT_EQ("", RemoveTestFolder(root));
    EXPECT_TRUE(built);
    EXPECT_TRUE(written) << "no mainData in " << folder / "Data";
}
}
