#pragma once
// Shared by the settings suites: objects made by class ID and the three
// ways an object's stored state comes back (sequential in either byte order,
// and guided by the type tree a file stores).
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

// The tree as a file stores it: generated, written in blob form and read back.
inline bool StoredTreeOf(Object& object, TypeTree& stored, bool bigEndian)
{
    TypeTree generated;
    GenerateTypeTree(object, generated, 0);
    dynamic_array<uint8_t> blob;
    WriteTypeTreeBlob(generated, blob, bigEndian);
    const uint8_t* cursor = blob.data();
    return ReadTypeTree(stored, cursor, blob.data() + blob.size(), 15, bigEndian);
}

// Reads the object's state through a stored tree; returns the end position.
inline uint32_t ReadObjectGuided(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                                 uint32_t flags)
{
    MemoryCacheReader cache(bytes);
    TypeTreeReader reader(stored.Root(), 0, static_cast<uint32_t>(bytes.size()), flags, object.GetMemoryLabel());
    reader.BeginReading(cache);
    object.TransferTypeTreeRead(reader);
    return reader.End();
}

// Creates objects through the class registry and destroys them after the test.
class SettingsObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureClassesRegistered(); }
    void TearDown() override
    {
        for (Object* o : m_Objects)
            DestroySingleObject(o);
    }
    template<class T>
    T* Create(int classID)
    {
        Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        T* typed = dynamic_cast<T*>(object);
        if (object != nullptr)
            m_Objects.push_back(object);
        return typed;
    }
    std::vector<Object*> m_Objects;
};
