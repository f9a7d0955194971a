#pragma once
#include <cstdint>
#include "Runtime/Core/Objects/Object.h"

// A persistent reference to an engine object of class T, held as an instance
// ID. Serialized as m_FileID (int) and m_PathID (SInt64): the pair local to
// the file when the transfer works on a serialized file, else the instance ID
// and 0. Dereferencing loads the object on demand.
//
// The type-tree name is "PPtr<" + class name + ">": a class whose references
// are transferred names itself once with ORVIX_PPTR_TYPE_STRING(Class).
template<class T>
struct PPtrTypeString;

#define ORVIX_PPTR_TYPE_STRING(Class)                                   \
    template<>                                                          \
    struct PPtrTypeString<Class>                                        \
    {                                                                   \
        static const char* Get() { return "PPtr<" #Class ">"; }         \
    };

class EditorExtension;
class NamedObject;
class GameManager;
class Texture;
ORVIX_PPTR_TYPE_STRING(Object)
ORVIX_PPTR_TYPE_STRING(EditorExtension)
ORVIX_PPTR_TYPE_STRING(NamedObject)
ORVIX_PPTR_TYPE_STRING(GameManager)
// Textures are referenced from several subsystems.
ORVIX_PPTR_TYPE_STRING(Texture)
// Shaders are referenced by materials, shaders and the script mapper.
class Shader;
ORVIX_PPTR_TYPE_STRING(Shader)
// Script assets are referenced by subsystems that do not build on scripting
// (the curves of animation clips name the script of a script component).
class MonoScript;
ORVIX_PPTR_TYPE_STRING(MonoScript)

// The object of the ID when it is a T, else null: stored data may name an
// object of any class, and a reference is never used as a class it is not.
template<class T>
inline T* DereferenceInstanceIDAs(int instanceID, DereferenceMode mode)
{
    return ObjectCast<T>(DereferenceInstanceID(instanceID, mode));
}

template<class T>
class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object ? static_cast<const Object*>(object)->GetInstanceID() : 0) {}

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // Null for 0; else the registered object; else the object loaded through
    // the persistent manager; null when it cannot be loaded or is not a T.
    T* Dereference() const { return DereferenceInstanceIDAs<T>(m_InstanceID, kDereferenceMainThread); }
    operator T*() const { return Dereference(); }
    T* operator->() const { return Dereference(); }

    bool operator==(const PPtr& o) const { return m_InstanceID == o.m_InstanceID; }
    bool operator!=(const PPtr& o) const { return m_InstanceID != o.m_InstanceID; }

    static const char* GetTypeString() { return PPtrTypeString<T>::Get(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(m_InstanceID); }

private:
    int32_t m_InstanceID;
};

// A reference that holds the object itself. Reading resolves it at once
// (through the loading thread's path under kThreadedReferenceResolution); a
// remap that writes back stores the object of the new ID.
template<class T>
class ImmediatePtr
{
public:
    ImmediatePtr() : m_Object(nullptr) {}
    ImmediatePtr(T* object) : m_Object(object) {}

    T* Get() const { return m_Object; }
    operator T*() const { return m_Object; }
    T* operator->() const { return m_Object; }
    ImmediatePtr& operator=(T* object) { m_Object = object; return *this; }
    int GetInstanceID() const { return m_Object ? static_cast<const Object*>(m_Object)->GetInstanceID() : 0; }

    static const char* GetTypeString() { return PPtrTypeString<T>::Get(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        int32_t instanceID = GetInstanceID();
        transfer.TransferPPtr(instanceID);
        if (transfer.IsReadingPPtr())
            m_Object = DereferenceInstanceIDAs<T>(instanceID, transfer.GetDereferenceMode());
        else if (transfer.IsRemapPPtrTransfer() && transfer.IsWritingPPtr())
            m_Object = DereferenceInstanceIDAs<T>(instanceID, kDereferenceMainThread);
    }

private:
    T* m_Object; // may be null
};
