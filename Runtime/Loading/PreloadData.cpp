/*
 * Creates, registers and serializes PreloadData, whose call order in Transfer fixes the stored
 * layout: base fields, then m_Assets, then m_Dependencies.
 */
#include "Runtime/Loading/PreloadData.h"

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* PreloadDataFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<PreloadData>(label);
}
}

PreloadData::PreloadData(MemLabelIdentifier label)
    : NamedObject(label)
    , m_Assets(label)
{
}

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    // Only the asset references can point at other objects.
    if (transfer.IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Assets, "m_Assets");
        return;
    }
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}
IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

void RegisterClass_PreloadData()
{
    // The base needs a class record before the derived class names it as parent; the check keeps a
    // base that already has one from being registered again.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_PreloadData, ClassID_NamedObject, "PreloadData", sizeof(PreloadData),
                          PreloadDataFactory, false, false);
}
