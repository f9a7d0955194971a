#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Tools/DataBuilder/SourceValue.h"

// The sources of a build: the files below one Assets/ folder, named by their
// path relative to it with "/" between folders ("Scenes/Board.scene.json").
// Each file is read and parsed once.
class AssetsFolder
{
public:
    explicit AssetsFolder(const std::string& root);

    const std::string& GetRoot() const { return m_Root; }

    // A path as a source writes it must stay inside the folder: relative,
    // "/" between its names, none of them empty, "." or "..", and it must
    // not reach outside through a link. False with the reason.
    bool CheckPath(const std::string& path, std::string& problem) const;
    bool IsFile(const std::string& path) const;

    // The parsed file; null with the reason ("<path>: ...", one line) when it
    // cannot be read, is no JSON, or names a key twice in one object.
    const SourceValue* Load(const std::string& path, std::string& error);

    // Every regular file below `folder` ("" for the whole folder), as paths
    // relative to the root, in byte order of the path.
    bool ListFiles(const std::string& folder, std::vector<std::string>& out, std::string& error) const;

    size_t GetLoadedCount() const { return m_Files.size(); }

private:
    std::string m_Root; // absolute, without a trailing "/"
    std::map<std::string, std::unique_ptr<SourceValue> > m_Files;
};

// The parsed text, or false with "line L, column C: ..." in `problem`.
bool ParseSourceText(const std::string& text, SourceValue& out, std::string& problem);
