#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 184: one ProceduralKit package as the content tools produced it,
// and, at run time, the bookkeeping of the linking pass under way and the
// linked data kept for clones, by prototype name.
class SubstanceArchive : public NamedObject
{
public:
    explicit SubstanceArchive(MemLabelIdentifier label);
    ~SubstanceArchive() override;

    ORVIX_DECLARE_CLASS_ID(SubstanceArchive)
    DECLARE_OBJECT_SERIALIZE()

    const uint8_t* GetPackageData() const { return m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    void SetPackageData(const uint8_t* data, size_t size) { m_PackageData.assign(data, data + size); }

    // False, with a warning, when a block is kept under that name already.
    [[nodiscard]] bool SaveLinkedData(const std::string& prototypeName, const void* data, size_t size);
    bool HasLinkedData(const std::string& prototypeName) const;
    const std::vector<uint8_t>& GetLinkedData(const std::string& prototypeName) const;

    // Linking-pass bookkeeping.
    bool m_Pushed = false;
    std::set<std::string> m_PushedPrototypes;

private:
    dynamic_array<uint8_t> m_PackageData;
    // Blocks from the heap meet the 4-byte alignment the kit asks for.
    std::map<std::string, std::vector<uint8_t>> m_LinkedData;
};

void RegisterClass_SubstanceArchive();
