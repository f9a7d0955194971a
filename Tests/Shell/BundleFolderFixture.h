/*
 * Points the process-wide main bundle at a temporary folder for each test and puts the shared
 * paths back afterwards.
 */
#pragma once
// A fresh application folder per test as the main bundle, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/NSUserDefaults.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Tests/Common/TestTempFolder.h"

class BundleFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = MakeTestTempFolder("orvix_bundle");
        ASSERT_FALSE(folder.empty());
        // The path is set before the reload, so that the bundle is read from the new folder.
        SetApplicationContentsPath(folder.c_str());
        NSBundle::MainBundle().Reload();
    }
    void TearDown() override
    {
        SetApplicationContentsPath("");
        NSBundle::MainBundle().Reload();
        // Drops any defaults path a test has set, so that it does not reach the next one.
        NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The bundle's information file ("BundleInfo.txt"), read again.
    void WriteInfo(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the reload reads it.
        std::ofstream(folder / "BundleInfo.txt") << text;
        NSBundle::MainBundle().Reload();
    }
    std::filesystem::path folder;
};
