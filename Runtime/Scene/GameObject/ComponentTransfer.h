#pragma once
// Transfer helpers shared by the scene classes' transfer functions. Include
// only from transfer .cpp files (it pulls in the transfer classes).
//
// Game objects, components and transforms hold their links as plain
// pointers (GameObject*, Component*, Transform*) because the hot paths walk
// them directly; on disk each link is a PPtr. The helpers transfer a proxy
// (ImmediatePtr, which resolves at once on read and on a remap write-back)
// and copy the result back, while the type tree still records the real
// field's address so byte offsets stay inside the object.
#include <type_traits>
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

class Transform;

template<>
struct PPtrTypeString<Orvix::GameObject>
{
    static const char* Get() { return CommonString(PPtr_GameObject); }
};
template<>
struct PPtrTypeString<Orvix::Component>
{
    static const char* Get() { return CommonString(PPtr_Component); }
};
template<>
struct PPtrTypeString<Transform>
{
    static const char* Get() { return CommonString(PPtr_Transform); }
};

// Meta flags of the scene classes' fields.
enum SceneTransferMetaFlags : uint32_t
{
    // Owner/child links of the hierarchy: strong, hidden, the game-object link bit.
    kSceneLinkMetaFlags = kMetaFlagGameObjectLink | kMetaFlagStrongPPtr | kMetaFlagHideInEditor, // 0x10041
    // A transform's parent link: hidden, the game-object link bit, not strong
    // (following it would drag every parent into a copy of a child).
    kSceneParentLinkMetaFlags = kMetaFlagGameObjectLink | kMetaFlagHideInEditor,                  // 0x10001
    // The value flag that script fields carry too.
    kSceneValueMetaFlags = 0x800,
    // A byte that holds a boolean.
    kSceneBoolByteMetaFlags = 0x100
};

// Transfers `proxy` in place of the field at `fieldAddress` under `name`.
template<class TransferFunction, class Proxy>
void TransferProxyField(TransferFunction& transfer, Proxy& proxy, const void* fieldAddress, const char* name,
                        uint32_t metaFlags)
{
    if constexpr (std::is_same<TransferFunction, TypeTreeGenerator>::value)
    {
        transfer.BeginTransfer(name, SerializeTraits<Proxy>::GetTypeString(), fieldAddress, metaFlags);
        SerializeTraits<Proxy>::Transfer(proxy, transfer);
        transfer.EndTransfer();
    }
    else
    {
        (void)fieldAddress;
        transfer.Transfer(proxy, name, metaFlags);
    }
}

// A plain pointer field stored as PPtr<T>. Reads store the resolved object
// (null when it cannot be found); an absent field keeps its value.
template<class TransferFunction, class T>
void TransferDirectPointer(TransferFunction& transfer, T*& pointer, const char* name, uint32_t metaFlags)
{
    ImmediatePtr<T> proxy(pointer);
    TransferProxyField(transfer, proxy, &pointer, name, metaFlags);
    pointer = proxy.Get();
}

// The value fields of the transforms: the generator adds the transform-value
// flag to their nodes; the other transfer classes see `metaFlags` alone.
template<class TransferFunction, class T>
void TransferTransformValue(TransferFunction& transfer, T& value, const char* name, uint32_t metaFlags)
{
    if (transfer.IsGeneratingTypeTree())
        metaFlags |= kMetaFlagVectorValue;
    transfer.Transfer(value, name, metaFlags);
}
