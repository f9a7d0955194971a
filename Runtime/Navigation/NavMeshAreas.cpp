/*
 * Keeps a fixed table of navigation areas with a name and a cost each, loads and saves it, and
 * answers lookups by index or name. A cost change is written to the table first and then passed to
 * the navigation manager, so agents already in the crowd follow it. Path queries in the manager
 * read their costs from this table. The object is reached through the manager context, so its
 * class has to be registered before such an object can be created by class.
 */
#include "Runtime/Navigation/NavMeshAreas.h"

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The area list's node carries this meta flag in the stored type tree.
const uint32_t kNavMeshAreasListMetaFlag = 0x800;
const char* const kObsoleteAreaName = "Default";
const char* const kWalkableAreaName = "Walkable";

Object* NavMeshAreasFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<NavMeshAreas>(label);
}
}

template<class TransferFunction>
void NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cost, "cost");
}

template void NavMeshAreaData::Transfer<SequentialWriter>(SequentialWriter&);
template void NavMeshAreaData::Transfer<SequentialReader>(SequentialReader&);
template void NavMeshAreaData::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
template void NavMeshAreaData::Transfer<TypeTreeGenerator>(TypeTreeGenerator&);
template void NavMeshAreaData::Transfer<TypeTreeReader>(TypeTreeReader&);

NavMeshAreas::NavMeshAreas(MemLabelIdentifier label) : GlobalGameManager(label) {}

NavMeshAreas::~NavMeshAreas() {}

template<class TransferFunction>
void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    // The table always writes its 32 entries; a reader takes the entries the
    // file holds (at most 32) and leaves the others as they are. Without the
    // field, the guided reader leaves the list untouched.
    std::vector<NavMeshAreaData> areas(m_Areas, m_Areas + kNavMeshAreaTableSize);
    transfer.Transfer(areas, "areas", kNavMeshAreasListMetaFlag);
    if (transfer.IsReading())
    {
        const size_t tableSize = static_cast<size_t>(kNavMeshAreaTableSize);
        const size_t count = areas.size() < tableSize ? areas.size() : tableSize;
        for (size_t i = 0; i < count; ++i)
            m_Areas[i] = areas[i];
    }
    // This check stands outside the reading branch and after the copy, so it sees the name that
    // was just loaded. On a write the list has already gone out by then, and only the table in
    // memory is renamed.
    if (m_Areas[0].name == kObsoleteAreaName)
        m_Areas[0].name = kWalkableAreaName;
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAreas)
INSTANTIATE_OBJECT_TRANSFER(NavMeshAreas)

void NavMeshAreas::Reset()
{
    GlobalGameManager::Reset();
    for (int i = 0; i < kNavMeshAreaTableSize; ++i)
        m_Areas[i].cost = 1.0f;
    m_Areas[0].name = kWalkableAreaName;
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
}

void NavMeshAreas::SetAreaCost(unsigned int index, float cost)
{
    // The index is unsigned, so a caller's -1 arrives as a huge number and fails this one test as
    // well.
    if (index >= static_cast<unsigned int>(kNavMeshAreaTableSize))
    {
        ErrorString("Index out of bounds");
        return;
    }
    // The table is updated even when no manager exists; the cost then still counts for later path
    // queries.
    m_Areas[index].cost = cost;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetAreaCost(static_cast<int>(index), cost);
}

float NavMeshAreas::GetAreaCost(unsigned int index) const
{
    if (index >= static_cast<unsigned int>(kNavMeshAreaTableSize))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

int NavMeshAreas::GetAreaFromName(const EngineString& name) const
{
    for (int i = 0; i < kNavMeshAreaTableSize; ++i)
    {
        if (m_Areas[i].name == name)
            return i;
    }
    // Reached only after the table has been searched, so an area that really carries the old name
    // is found by its own index without a warning.
    if (name == kObsoleteAreaName)
    {
        WarningString("The area name 'Default' is obsolete, please use 'Walkable' instead.");
        return 0;
    }
    return -1;
}

NavMeshAreas* GetNavMeshAreas()
{
    return ObjectCast<NavMeshAreas>(GetManagerFromContext(kNavMeshAreasIndex));
}

void RegisterClass_NavMeshAreas()
{
    // The base class needs its record first, because the registration below names it as the
    // parent.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_NavMeshAreas, ClassID_GlobalGameManager, "NavMeshAreas", sizeof(NavMeshAreas),
                          &NavMeshAreasFactory, false, false);
}
