#pragma once
// A temporary folder and an application shell whose documents and caches
// folders are given: what screenshots and caches write into in tests.
#include <string>

#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/Core/Utilities/Files/FileSystemServices.h"
#include "Tests/Common/TestTempFolder.h"

// A fresh folder in the test's temporary folder, removed with everything in
// it when it goes.
class TemporaryFolder
{
public:
    TemporaryFolder() : m_Path(MakeTestTempFolder("orvix-gles-")) {}
    ~TemporaryFolder()
    {
        if (!m_Path.empty())
            (void)DeleteFileOrDirectory(m_Path.c_str()); // best effort on the way out
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

// An application shell whose documents and caches folders are given.
class FolderShell : public PlatformShellServices
{
public:
    EngineString GetDocumentsFolder() override { return EngineString(documents.c_str()); }
    EngineString GetCachesFolder() override { return EngineString(caches.c_str()); }
    std::string documents;
    std::string caches;
};
