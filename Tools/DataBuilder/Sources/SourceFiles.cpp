/*
 * Loads a whole file into a string or a byte vector through one shared template, which empties the
 * buffer first, copies the file in fixed-size chunks, and empties the buffer again if the stream
 * goes bad.
 */
#include "Tools/DataBuilder/Sources/SourceFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{
// The stream's read reports a failed read through its state, where its
// buffer iterator throws.
template <class Bytes>
bool ReadWholeInto(const std::string& path, Bytes& bytes)
{
    bytes.clear();
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    char chunk[64 * 1024];
    do
    {
        in.read(chunk, sizeof(chunk));
        // The last read normally falls short and sets the fail state, yet gcount still tells how
        // much arrived: a 100000-byte file comes as 65536 bytes and then 34464.
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    } while (in);
    if (in.bad())
    {
        bytes.clear();
        return false;
    }
    return true;
}
}

bool ReadWholeSourceFile(const std::string& path, std::string& bytes)
{
    return ReadWholeInto(path, bytes);
}

bool ReadWholeSourceFile(const std::string& path, std::vector<char>& bytes)
{
    return ReadWholeInto(path, bytes);
}

bool ReadWholeSourceFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    return ReadWholeInto(path, bytes);
}

std::string SourceNestingProblem()
{
    return "values nest deeper than " + std::to_string(kMaxSourceNesting) + " levels";
}
