#pragma once
#include <vector>
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Names of asset bundles (strings are not trivially copyable, hence a vector).
typedef std::vector<EngineString, stl_allocator<EngineString, kMemSerialization> > PreloadDependencyArray;

// Class 150: what must be loaded before a level or a bundle. The level file's
// companion holds one as its object with local ID 1; the level load reads
// every asset it lists before the level's own objects.
class PreloadData : public NamedObject
{
public:
    explicit PreloadData(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(PreloadData)
    bool GetClassQueryFlag() const override { return true; }
    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<PPtr<Object> > m_Assets;  // instance IDs in memory
    PreloadDependencyArray m_Dependencies;  // bundles the listed assets come from
};

void RegisterClass_PreloadData();
