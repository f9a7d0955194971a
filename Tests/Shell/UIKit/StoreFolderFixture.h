/*
 * Gives a test its own folder and a path inside it; the file itself is not created, and derived
 * fixtures must call this SetUp before using the path.
 */
#pragma once
// A fresh folder per test for a user-defaults file, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Tests/Common/TestTempFolder.h"
class StoreFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("orvix_defaults");
        ASSERT_FALSE(folder.empty());
        path = (folder / "store.defaults").string();
    }
    void TearDown() override
    {
        // Errors are swallowed so that a cleanup problem does not throw.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    std::string path;
};
