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

class BundleFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvix_bundleXXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        SetApplicationContentsPath(pattern);
        NSBundle::MainBundle().Reload();
    }
    void TearDown() override
    {
        SetApplicationContentsPath("");
        NSBundle::MainBundle().Reload();
        NSUserDefaults::SetStandardUserDefaultsPath(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The bundle's information file ("BundleInfo.txt"), read again.
    void WriteInfo(const std::string& text)
    {
        std::ofstream(folder / "BundleInfo.txt") << text;
        NSBundle::MainBundle().Reload();
    }
    std::filesystem::path folder;
};
