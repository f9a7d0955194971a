/*
 * Keeps the bytes of one substance package, which are serialized, and blocks of linked data by
 * prototype name, which live only in memory. SaveLinkedData stores a copy once per name, and
 * HasLinkedData should be asked before GetLinkedData fetches it. On destruction the substance
 * system is told before the bytes go.
 */
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* SubstanceArchiveFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SubstanceArchive>(label);
}
}

SubstanceArchive::SubstanceArchive(MemLabelIdentifier label) : NamedObject(label) {}

SubstanceArchive::~SubstanceArchive()
{
    // A job of one of its materials may be linking from the bytes freed here.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->NotifyPackageDestruction(this);
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototypeName, const void* data, size_t size)
{
    if (m_LinkedData.count(prototypeName))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    try
    {
        // Building the copy before touching the map means that a failed allocation leaves no empty
        // entry for HasLinkedData to find. The caller keeps its own buffer.
        std::vector<uint8_t> block(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        m_LinkedData[prototypeName] = std::move(block);
    }
    catch (const std::bad_alloc&)
    {
        ErrorString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    return true;
}

bool SubstanceArchive::HasLinkedData(const std::string& prototypeName) const
{
    return m_LinkedData.count(prototypeName) != 0;
}

const std::vector<uint8_t>& SubstanceArchive::GetLinkedData(const std::string& prototypeName) const
{
    // An unknown name makes at() throw std::out_of_range. The reference stays valid when other
    // blocks are added, since a map does not move its entries.
    return m_LinkedData.at(prototypeName);
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Linked blocks and the linking-pass fields are left out, so a loaded archive starts without
    // them.
    transfer.Transfer(m_PackageData, "m_PackageData", kMetaFlagAlignBytes);
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)
INSTANTIATE_OBJECT_TRANSFER(SubstanceArchive)

void RegisterClass_SubstanceArchive()
{
    // The base class must have its record before this class is registered under it.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_SubstanceArchive, ClassID_NamedObject, "SubstanceArchive", sizeof(SubstanceArchive),
                          &SubstanceArchiveFactory, false, false);
}
