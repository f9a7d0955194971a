#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Tools/DataBuilder/Sources/SourceValue.h"

// The sources of a build: the files below one Assets/ folder, named by their
// path relative to it with "/" between folders ("Scenes/Board.scene.json").
// Each file is read and parsed once.
//
// A project's folder may stand on the engine's: the files of the engine's
// folders kEngineProvidedFolders (its default resources and shaders) that the
// project lacks are the project's too, so a project holds only its own files
// and overrides one of the engine's by giving a file of the same path.
class AssetsFolder
{
public:
    // `engineRoot`: the engine's Assets/ folder, or empty for none.
    explicit AssetsFolder(const std::string& root, const std::string& engineRoot = std::string());

    const std::string& GetRoot() const { return m_Root; }
    // Where the file of `path` is read from: the project's folder, or the
    // engine's for a file the project lacks in one of the engine's folders.
    std::string FullPath(const std::string& path) const;

    // A path as a source writes it must stay inside the folder: relative,
    // "/" between its names, none of them empty, "." or "..", and it must
    // not reach outside through a link. False with the reason.
    bool CheckPath(const std::string& path, std::string& problem) const;
    bool IsFile(const std::string& path) const;
    // The file whose path is `path` in another letter case ("Prefabs/Ball.prefab.json"
    // for "prefabs/ball.prefab.json"), or empty when there is none.
    std::string SamePathInOtherCase(const std::string& path) const;

    // The parsed file; null with the reason ("<path>: ...", one line) when it
    // cannot be read, is no JSON, or names a key twice in one object.
    const SourceValue* Load(const std::string& path, std::string& error);

    // Every regular file below `folder` ("" for the whole folder), as paths
    // relative to the root, in byte order of the path.
    bool ListFiles(const std::string& folder, std::vector<std::string>& out, std::string& error) const;

    size_t GetLoadedCount() const { return m_Files.size(); }

private:
    // The root `path` is read from; null when neither holds it.
    const std::string* RootOf(const std::string& path) const;

    std::string m_Root; // absolute, without a trailing "/"
    std::string m_EngineRoot; // likewise; empty when the folder stands alone
    std::map<std::string, std::unique_ptr<SourceValue> > m_Files;
};

// The parsed text, or false with "line L, column C: ..." in `problem`.
bool ParseSourceText(const std::string& text, SourceValue& out, std::string& problem);

// The engine's folders a project takes files from: "DefaultResources", "Shaders".
extern const char* const kEngineProvidedFolders[2];
