#pragma once
#include <string>
#include <vector>

// Reads the whole regular file at `path` (a full path) into `bytes`. False,
// with `bytes` emptied, when it is no regular file (a folder, a device), it
// cannot be opened, or a read fails part way: a folder named like a source
// file is a fault of the project, reported as such, not an exception.
bool ReadWholeSourceFile(const std::string& path, std::string& bytes);
bool ReadWholeSourceFile(const std::string& path, std::vector<char>& bytes);
bool ReadWholeSourceFile(const std::string& path, std::vector<unsigned char>& bytes);

// JSON sources and glTF files nest at most this deep: their values are copied
// and taken apart by recursion, which deeper nesting would run off the stack.
const int kMaxSourceNesting = 512;
// What a file nested deeper is refused with.
std::string SourceNestingProblem();
