#pragma once
// Shared by the download-cache suites: a Library folder of the test's own
// (installed as the platform's), a fresh caching manager per test, and entry
// folders made with plain file calls so the cache code is checked against
// files it did not write itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Runtime/Bundles/Web/AsyncCachedOrvixWebStream.h"
#include "Runtime/Bundles/Cache/Cache.h"
#include "Runtime/Bundles/Cache/CachingInfo.h"
#include "Runtime/Bundles/Cache/CachingManager.h"
#include "Runtime/Bundles/Cache/CachingPaths.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace cachetest
{
namespace fs = std::filesystem;

class LibraryFolderPlatform : public PlatformShellServices
{
public:
    EngineString GetLibraryFolder() override { return EngineString(folder.c_str()); }
    std::string folder;
};

inline std::string S(const EngineString& text)
{
    return std::string(text.c_str(), text.size());
}

inline CacheFileNameArray Names(const std::vector<std::string>& names)
{
    CacheFileNameArray out;
    for (const std::string& name : names)
        out.push_back(EngineString(name.c_str()));
    return out;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void WriteBytes(const std::string& path, size_t count, char fill = 'x')
{
    WriteText(path, std::string(count, fill));
}

inline bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// Base is ::testing::Test or another suite's fixture.
template<class Base>
class CacheTestOn : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        DestroyCachingManager();
        m_Library = MakeTestTempFolder("orvix_cache_");
        ASSERT_FALSE(m_Library.empty());
        m_Platform.folder = m_Library;
        GetPlatformShellServicesSlot().Install(&m_Platform);
    }

    void TearDown() override
    {
        DestroyCachingManager();
        SetCachedBundleOpener(nullptr);
        UninstallService(GetPlatformShellServicesSlot());
        std::error_code error;
        fs::remove_all(m_Library, error);
        Base::TearDown();
    }

    std::string Root() const { return m_Library + "/OrvixCache"; }
    std::string CacheFolder(const std::string& cache) const { return Root() + "/" + cache; }
    std::string EntryFolder(const std::string& cache, const std::string& entry) const
    {
        return CacheFolder(cache) + "/" + entry;
    }

    // An entry folder with files of the given sizes and an "__info" written
    // by hand in the entry format; its total size (files plus info).
    uint64_t MakeEntry(const std::string& folder, const std::vector<std::pair<std::string, size_t> >& files,
                       int64_t lastUse)
    {
        std::string info = "-1\n" + std::to_string(lastUse) + "\n" + std::to_string(files.size()) + "\n";
        uint64_t total = 0;
        for (const auto& file : files)
        {
            WriteBytes(folder + "/" + file.first, file.second);
            info += file.first + "\n";
            total += file.second;
        }
        WriteText(folder + "/__info", info);
        return total + info.size();
    }

    // The entry folder that a URL and version name in the "Shared" cache.
    std::string SharedEntryFor(const char* url, const Hash128& version = Hash128()) const
    {
        Cache shared;
        shared.SetApplicationScoped(false);
        return EntryFolder("Shared", S(CacheEntryNameForURL(shared, url, version)));
    }

    static Hash128 Version(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        Hash128 hash;
        hash.hashData.u32[0] = a;
        hash.hashData.u32[1] = b;
        hash.hashData.u32[2] = c;
        hash.hashData.u32[3] = d;
        return hash;
    }

    static std::vector<std::string> IndexFolders(const Cache& cache)
    {
        std::vector<CacheIndexEntry> index;
        cache.GetIndex(index);
        std::vector<std::string> folders;
        for (const CacheIndexEntry& entry : index)
            folders.push_back(S(entry.folder));
        return folders;
    }

    std::string m_Library;
    LibraryFolderPlatform m_Platform;
};

typedef CacheTestOn< ::testing::Test> CacheTest;
}
