#pragma once

// Former field names: (type name, current field name) -> the names the field
// had before, all compared by characters. The table keeps the pointers it is
// given (registrations pass literals).
class RenamedFieldTable
{
public:
    RenamedFieldTable();
    ~RenamedFieldTable();

    // A second registration of the same triple changes nothing.
    void Register(const char* typeName, const char* oldName, const char* newName);
    // True when `candidate` is a former name of (typeName, newName).
    bool IsFormerName(const char* typeName, const char* newName, const char* candidate) const;
    // Number of former names of (typeName, newName).
    int CountFormerNames(const char* typeName, const char* newName) const;
    void Clear();

private:
    RenamedFieldTable(const RenamedFieldTable&) = delete;
    RenamedFieldTable& operator=(const RenamedFieldTable&) = delete;

    struct Impl;
    Impl* m_Impl;
};

// The process-wide registry: created and filled with the engine's renamed
// fields at runtime start-up, destroyed at shutdown. Null outside that span.
const RenamedFieldTable* GetRenamedFieldRegistry();
// Adds to the process-wide registry (ignored before start-up).
void RegisterRenamedField(const char* typeName, const char* oldName, const char* newName);

// Runtime start-up and shutdown; registered by the module (see Core/Startup/EngineModules.def).
void InitializeRenamedFields();
void CleanupRenamedFields();
