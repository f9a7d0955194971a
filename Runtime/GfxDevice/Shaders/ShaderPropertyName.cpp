/*
 * Interns property names under one lock and turns indices and hashes back into names. Intern tries
 * the built-in parameter tables first, so a built-in name yields a tagged index and takes no
 * ordinary slot. Any other name is looked up in the hash map and, when new, appended to the deque,
 * where its position is its index. NameOf goes back by tag or position, while FindByHash hashes
 * the names interned so far, built-ins included.
 */
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/GfxDevice/Shaders/BuiltinShaderParams.h"

namespace
{
const char* const kNoName = "<noninit>";

// Names may be interned from the loading thread while the main thread reads
// them; a deque keeps every stored text in place as the table grows.
struct PropertyNameTable
{
    Mutex mutex;
    std::unordered_map<std::string, int> indices;
    std::deque<std::string> names;
    std::map<std::string, int> builtinsSeen; // built-in names interned so far, for hash lookups
};

PropertyNameTable& GetPropertyNameTable()
{
    // Allocated once and never deleted, so texts handed out by NameOf stay valid even while other
    // statics are being destroyed.
    static PropertyNameTable* s_Table = new PropertyNameTable();
    return *s_Table;
}

// Gives a tagged index, or -1 when no built-in table has the name. The first table that knows the
// name decides the kind: matrix 5 becomes 0x80000005.
int LookupBuiltinPropertyName(const char* name)
{
    int index = -1;
    if (LookupBuiltinVector(name, index))
        return FastPropertyName::MakeBuiltin(FastPropertyName::kBuiltinKindVector, index);
    if (LookupBuiltinMatrix(name, index))
        return FastPropertyName::MakeBuiltin(FastPropertyName::kBuiltinKindMatrix, index);
    if (LookupBuiltinTexture(name, index))
        return FastPropertyName::MakeBuiltin(FastPropertyName::kBuiltinKindTexture, index);
    return -1;
}
}

namespace FastPropertyName
{
int Intern(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    const int builtin = LookupBuiltinPropertyName(name);
    PropertyNameTable& table = GetPropertyNameTable();
    MutexAutoLock lock(table.mutex);
    if (builtin != -1)
    {
        table.builtinsSeen.emplace(name, builtin);
        return builtin;
    }
    std::unordered_map<std::string, int>::const_iterator it = table.indices.find(name);
    if (it != table.indices.end())
        return it->second;
    // Taken before the push, so it is the new text's position in the deque; entries are never
    // removed, which keeps indices stable.
    const int index = static_cast<int>(table.names.size());
    table.names.push_back(name);
    table.indices.emplace(table.names.back(), index);
    return index;
}

const char* NameOf(int index)
{
    if (index == -1)
        return kNoName;
    if (IsBuiltin(index))
    {
        const int builtinIndex = GetBuiltinIndex(index);
        switch (GetBuiltinKind(index))
        {
            case kBuiltinKindVector: return BuiltinVectorName(builtinIndex);
            case kBuiltinKindMatrix: return BuiltinMatrixName(builtinIndex);
            case kBuiltinKindTexture: return BuiltinTextureName(builtinIndex);
            default: return kNoName;
        }
    }
    PropertyNameTable& table = GetPropertyNameTable();
    MutexAutoLock lock(table.mutex);
    // The pointer outlives the lock because the deque neither moves nor drops a stored text.
    return static_cast<size_t>(index) < table.names.size() ? table.names[index].c_str() : kNoName;
}


int NameHash(const char* name)
{
    if (name == nullptr)
        return 0;
    return static_cast<int>(ComputeCRC32(name, strlen(name)) & 0x0FFFFFFFu);
}

int FindByHash(int hash)
{
    PropertyNameTable& table = GetPropertyNameTable();
    MutexAutoLock lock(table.mutex);
    // Every name interned so far in name order; the last match wins.
    std::map<std::string, int> all(table.builtinsSeen.begin(), table.builtinsSeen.end());
    // No key collides here, since Intern keeps built-in names out of the index map.
    all.insert(table.indices.begin(), table.indices.end());
    int found = -1;
    for (std::map<std::string, int>::const_iterator it = all.begin(); it != all.end(); ++it)
        if (NameHash(it->first.c_str()) == hash)
            found = it->second;
    return found;
}
}
