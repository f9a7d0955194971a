#pragma once
#include <cstdint>
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferBase.h"

// Decides the instance ID a visited reference takes.
class GenerateIDFunctor
{
public:
    // metaFlags: the accumulated meta flags of the fields around the reference.
    virtual int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) = 0;
    virtual ~GenerateIDFunctor() {}
};

// Visits every object reference of an object: each reference's instance ID
// (0 for none) goes to the functor with the current meta flags; with
// writeBack the returned ID is stored into the field. Plain data is skipped.
class PPtrRemapTransfer : public TransferBase
{
public:
    PPtrRemapTransfer(uint32_t flags, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }

    bool IsRemapPPtrTransfer() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool IsWritingPPtr() const { return m_WriteBack; }

    // Pushes f | top and makes it current; pop returns to the previous top.
    void PushMetaFlag(uint32_t flag);
    void PopMetaFlag();
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }

    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = kNoTransferMetaFlags)
    {
        (void)name;
        if (!SerializeTraits<T>::kMightContainPPtr)
            return;
        if (metaFlags != 0)
            PushMetaFlag(metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        if (metaFlags != 0)
            PopMetaFlag();
    }

    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char*, uint32_t metaFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(T&) {}

    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags)
    {
        typedef typename Container::value_type Element;
        if (!SerializeTraits<Element>::kMightContainPPtr)
            return;
        for (Element& element : data)
            Transfer(element, "data", metaFlags);
    }

    void TransferPPtr(int32_t& instanceID);

    void TransferTypeless(uint32_t*, const char*, uint32_t = kNoTransferMetaFlags) {}
    void TransferTypelessData(uint32_t, void*, uint32_t = kNoTransferMetaFlags) {}

private:
    GenerateIDFunctor* m_Functor;        // not owned; set by the caller
    dynamic_array<uint32_t> m_MetaFlagStack; // starts with one 0 entry
    uint32_t m_CurrentMetaFlags;         // top of the stack
    bool m_WriteBack;
};
