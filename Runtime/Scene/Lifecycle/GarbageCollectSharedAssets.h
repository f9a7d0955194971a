#pragma once
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/FlatHashMap.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"

class Object;
class GenericSlowGarbageCollector;

// Unloading the assets nothing uses any more.
//
// The collection is a mark phase over every registered object followed by one
// batched delete. Roots are the objects the scene holds (components), the
// managers, whatever the managed scripts reach and the objects flagged never
// to be unloaded; every reference from them is followed and the assets no
// one reached are deleted. Everything runs on the main thread while nothing
// else changes the object set (the loading thread waits for it).
//
// An unloaded asset that came from a file stays tied to its file: the next
// reference to its instance ID reads it again. (Deleting it the way a
// destroy does would record it as destroyed in its file, which pins the file
// and keeps the asset from ever being read again.)

// What the collection asks of other subsystems goes through their services:
// the managed roots and script shutdown through ScriptingServices, the
// hand-written reference walks of materials, renderers and filters through
// RendererServices; each answers for an engine without it until installed.

// The collector. It is the visitor handed to the objects' reference transfer:
// each visited reference is marked and returned unchanged.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    GenericSlowGarbageCollector();
    ~GenericSlowGarbageCollector() override;

    // The whole collection; returns the number of objects that went away.
    // The flag selects the allocator lock hooks around the mark phase, which
    // do nothing on this platform.
    int CollectUnusedAssets(int flag);

    // Marks a candidate (unknown, non-candidate and marked IDs are ignored);
    // its references are scanned later unless its class never holds any.
    void MarkInstanceID(int instanceID);
    // The same, but the object is scanned as a root.
    void MarkRoot(int instanceID);

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // One object of the record array. The word packs the class ID (bits 0-28,
    // only the low 11 used), marked (29), persistent (30) and never-unload (31).
    // 16 bytes here: the pointer is 8.
    struct Record
    {
        Object* object; // registered for the whole collection
        uint32_t word;
    };
    enum : uint32_t
    {
        kClassIDMask = 0x1FFFFFFFu,
        kMarkedBit = 1u << 29,
        kPersistentBit = 1u << 30,
        kNeverUnloadBit = 1u << 31
    };

private:
    GenericSlowGarbageCollector(const GenericSlowGarbageCollector&) = delete;
    GenericSlowGarbageCollector& operator=(const GenericSlowGarbageCollector&) = delete;

    void FindLiveObjects();
    void ChooseRoots();
    void CreateObjectMapping();
    void MarkManagers();
    void MarkObjects();
    int DeleteUnmarkedObjects();
    void Clear();

    // Marks the record; with a scannable class its index goes on `list`.
    void MarkRecord(uint32_t index, dynamic_array<uint32_t>& list);
    void Mark(int instanceID, dynamic_array<uint32_t>& list);
    // The record index of an unmarked object, or null.
    const uint32_t* FindIndex(int32_t instanceID) const;
    void ProcessObject(uint32_t index);
    void MarkObject(Object* object);
    void ProcessGeneric(Object& object);

    dynamic_array<Record> m_Records;
    FlatHashMap<int32_t, uint32_t> m_IndexMap; // instance ID to index into m_Records
    dynamic_array<uint32_t> m_Roots;       // taken from the end
    dynamic_array<uint32_t> m_WorkStack;   // last in, first out
    bool m_ManagedLiveness;                // a managed liveness pass is running
};

// Collects the unused assets once; the player's level services call it.
int CollectUnusedAssets(int flag);

// Appends the instance ID of `object` and of every loaded object reachable
// from it through any reference, each once. Objects that are not loaded are
// neither loaded nor listed. Used for the objects kept across level loads:
// following every reference (the parent link too) keeps a kept object's
// whole hierarchy and everything it uses alive.
void CollectObjectAndAllReferences(Object& object, dynamic_array<int>& outInstanceIDs);
