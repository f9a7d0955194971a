#pragma once
// Shared by the transfer, type-tree and blob suites.
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssertHooks.h"

// Records every reported message (errors, warnings, logs) while alive.
class CapturedMessages
{
public:
    CapturedMessages()
    {
        Messages().clear();
        SetLogMessageHook(&Hook, true);
    }
    ~CapturedMessages() { SetLogMessageHook(nullptr, false); }

    const std::vector<std::string>& All() const { return Messages(); }
    size_t Count() const { return Messages().size(); }
    bool Contains(const char* text) const
    {
        for (const std::string& m : Messages())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t CountOf(const char* text) const
    {
        size_t n = 0;
        for (const std::string& m : Messages())
            if (m.find(text) != std::string::npos)
                ++n;
        return n;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    static void Hook(const EngineString& message, const EngineString&, LogType)
    {
        Messages().push_back(std::string(message.c_str()));
    }
};

#include <cstring>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheReader.h"
#include "Runtime/Serialization/CachedIO/MemoryCacheWriter.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"

inline std::vector<uint8_t> ToVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline dynamic_array<uint8_t> ToBytes(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> out;
    out.assign(bytes.data(), bytes.data() + bytes.size());
    return out;
}

// A value written as the root field "Base" of a sequential stream.
template<class T>
dynamic_array<uint8_t> WriteSequential(T& value, uint32_t flags)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    SequentialWriter writer(flags);
    writer.BeginWriting(cache);
    writer.Transfer(value, "Base");
    (void)writer.FinishWriting(); // into memory: only fixes the length
    return bytes;
}

// Reads the root value from [position, size) of `bytes`; returns the end position.
template<class T>
uint32_t ReadSequential(T& value, const dynamic_array<uint8_t>& bytes, uint32_t flags, uint32_t position = 0)
{
    MemoryCacheReader cache(bytes);
    SequentialReader reader(flags, kMemDefault);
    reader.BeginReading(cache, position, static_cast<uint32_t>(bytes.size()) - position);
    reader.Transfer(value, "Base");
    return reader.End();
}

template<class T>
void GenerateValueTree(T& value, TypeTree& tree, uint32_t flags = 0)
{
    tree.Reset();
    TypeTreeGenerator generator(flags, tree, &value, sizeof(T));
    generator.Transfer(value, "Base");
}

// Reads the root value through a stored tree; returns the end position.
template<class T>
uint32_t ReadGuided(T& value, const TypeTree& stored, const dynamic_array<uint8_t>& bytes, uint32_t flags,
                    uint32_t position = 0)
{
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(stored.Root(), position, static_cast<uint32_t>(bytes.size()) - position, flags, kMemDefault);
    reader.BeginReading(cache);
    reader.Transfer(value, "Base");
    return reader.End();
}

// Reads `target` from what `stored` writes, through the tree `stored` makes
// (its root node given `rootVersion` unless that is negative): data in
// another, older stored form.
template<class Stored, class Target>
uint32_t ReadStoredForm(Stored& stored, Target& target, int rootVersion = -1)
{
    TypeTree tree;
    GenerateValueTree(stored, tree);
    if (rootVersion >= 0)
        tree.GetNode(0).m_Version = static_cast<uint16_t>(rootVersion);
    const dynamic_array<uint8_t> bytes = WriteSequential(stored, 0);
    return ReadGuided(target, tree, bytes, 0);
}
