#pragma once
#include <cstdint>
#include <set>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"

class Object;

// Writes the object's serialized state into `buffer` (emptied first; its size
// becomes the written length). Logs "Error while writing serialized data." on failure.
[[nodiscard]] bool WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t flags);
// Reads the object's state back from `buffer` (the swapped entry under
// kSwapEndianess). Logs "Error while reading serialized data." when the data
// ran out.
[[nodiscard]] bool ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& buffer, uint32_t flags);
// Copies the serialized state of `source` onto `destination` of the same
// class (and, for per-instance layouts, the same layout), then wakes the
// destination with kAwakeInstantiated. A mismatch logs "Source and
// Destination Types do not match" and leaves the destination untouched.
[[nodiscard]] bool CopySerialized(Object& source, Object& destination);

// Collects the starting ID and every object reachable through references
// whose accumulated meta flags hold kMetaFlagStrongPPtr; each object is
// visited once, so cycles end.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids), m_Pending(kMemSerialization) {}

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // Visits the references of every object collected so far and not yet visited.
    void VisitPending();

private:
    std::set<int32_t>& m_IDs;
    // Objects collected but not yet visited: an explicit stack keeps long
    // reference chains off the call stack.
    dynamic_array<int32_t> m_Pending;
};

// Adds `object` and every object reachable from it through strong references to `ids`.
void CollectReferencedIDs(Object& object, std::set<int32_t>& ids);
