#pragma once
#include <cstdint>
#include "Runtime/Core/Objects/ThreadSharedObject.h"

// The record the kit carries as user data of a sound or a channel: a type
// tag (the CRC-32 of the type's name text), the object, and the name text.
// Whoever gets it back from the kit compares the tag before using the object.
struct SoundUserDataGeneric
{
    uint32_t m_Tag = 0;
    void* m_Pointer = nullptr;
    const char* m_TypeName = nullptr;

    template<class T>
    static const char* GetUserDataString();
    template<class T>
    static uint32_t GetTag(); // computed once, on first use

    template<class T>
    void Set(T* object)
    {
        m_Tag = GetTag<T>();
        m_Pointer = object;
        m_TypeName = GetUserDataString<T>();
    }

    // The object of a record the kit handed back; null for a null record, a
    // record of another type, or a cleared pointer.
    template<class T>
    static T* Get(void* kitUserData)
    {
        const SoundUserDataGeneric* record = static_cast<const SoundUserDataGeneric*>(kitUserData);
        if (record == nullptr || record->m_Tag != GetTag<T>())
            return nullptr;
        return static_cast<T*>(record->m_Pointer);
    }
};

// The counted record that handles point to. The guarded object holds one
// reference; clearing the target detaches every handle at once.
template<class T>
class WeakPtr
{
public:
    class SharedData : public ThreadSharedObject
    {
    public:
        explicit SharedData(T* target) : m_Target(target) {}
        T* m_Target; // null once the object went away
    };
};
