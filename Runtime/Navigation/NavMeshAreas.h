#pragma once
#include <cstdint>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

enum
{
    kNavMeshAreaTableSize = 32
};

// One area of the table: an empty name marks an unused area.
struct NavMeshAreaData
{
    EngineString name;
    float cost; // multiplies distances crossed in this area

    NavMeshAreaData() : cost(1.0f) {}
    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 126, manager 15: the project's 32 navigation areas with names and costs.
class NavMeshAreas : public GlobalGameManager
{
public:
    explicit NavMeshAreas(MemLabelIdentifier label);
    ~NavMeshAreas() override;

    ORVIX_DECLARE_CLASS_ID(NavMeshAreas)
    DECLARE_OBJECT_SERIALIZE()
    // Areas 0-2 become "Walkable", "Not Walkable" (cost 1) and "Jump" (cost 2);
    // every other cost becomes 1 and the other names stay.
    void Reset() override;

    // Index 32 or more: "Index out of bounds" and nothing changes.
    void SetAreaCost(unsigned int index, float cost);
    // Index 32 or more: "Index out of bounds" and 0.
    float GetAreaCost(unsigned int index) const;
    // The first area with exactly this name, or -1; the obsolete "Default" warns and gives 0.
    int GetAreaFromName(const EngineString& name) const;
    const EngineString& GetAreaName(unsigned int index) const { return m_Areas[index % kNavMeshAreaTableSize].name; }

private:
    NavMeshAreaData m_Areas[kNavMeshAreaTableSize];
};

// The areas of table index 15; null when there are none.
NavMeshAreas* GetNavMeshAreas();

void RegisterClass_NavMeshAreas();
