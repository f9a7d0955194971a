#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;

// A compiled-in row: the object of the built-in resources file at a local ID,
// named for engine code by (name, class name). The data builder writes the
// file with these local IDs.
struct BuiltinResourceRow
{
    int64_t localID;
    const char* name;
    const char* className;
};
// The rows in the order they are added.
const BuiltinResourceRow* GetBuiltinResourceRows(size_t& count);
// The path name the persistent manager knows the file by.
extern const char* const kBuiltinResourcesPathName; // "Library/orvix default resources"

// One object of the built-in resources file, named by a compiled-in row.
struct BuiltinResourceEntry
{
    const char* name;             // program constant; not owned
    int classID;
    int64_t localIdentifierInFile;
    int instanceID;               // assigned when the row is added; nothing is loaded then
};

// The compiled-in table of built-in resources: (name, class) -> object of
// "Library/orvix default resources". Sorted once filled; read-only after.
class DefaultResourceManager
{
public:
    DefaultResourceManager();

    // Appends a row; the class is looked up by name in the class registry.
    void AddResource(int64_t localIdentifierInFile, const char* name, const char* className);
    // Sorts by (name as C string, class ID); lookups need it.
    void SortEntries();
    // The row's instance ID, nothing loaded; 0 when there is no row.
    int GetResourceInstanceID(int classID, const char* name) const;
    // The object, loaded on first use; null (with an error) when the row is
    // missing, the object cannot be read or it is not of the class.
    Object* GetResource(int classID, const char* name) const;
    // Makes an object of this process stand for the row (name, class) until
    // EndStandIn: the data builder's, before it writes the file. Returns the
    // row's instance ID before, 0 when the table had no such row (it is added).
    int BeginStandIn(const char* name, int classID, int64_t localIdentifierInFile, int instanceID);
    // Puts the row back: its earlier instance ID, or no row when it had none.
    void EndStandIn(const char* name, int classID, int previousInstanceID);

    const EngineString& GetResourceFile() const { return m_ResourceFile; }
    void SetResourceFile(const char* path) { m_ResourceFile = path; }
    const dynamic_array<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }
    void Clear();

private:
    // The first entry not ordered before (name, class).
    size_t LowerBound(const char* name, int classID) const;

    EngineString m_ResourceFile;
    dynamic_array<BuiltinResourceEntry> m_Entries;
};

// The process's one table (created by the start-up registry).
DefaultResourceManager& GetDefaultResourceManager();
// Fills the table with the engine's built-in rows and sorts it; a second
// call rebuilds it from scratch.
void InitializeBuiltinResources();

// Typed convenience for engine code.
template<class T>
T* GetBuiltinResource(int classID, const char* name)
{
    return static_cast<T*>(GetDefaultResourceManager().GetResource(classID, name));
}

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void CreateDefaultResourceManager();
void DestroyDefaultResourceManager();
// Whether the table exists now (GetDefaultResourceManager makes it on first use).
bool HasDefaultResourceManager();
