#pragma once
#include <cstdint>
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/SceneRendering/Wind/SpeedTreeWind.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Class 228: a tree's wind parameters, loaded with the tree. Running winds
// live in the tree wind manager's copies, keyed by the parameter hash.
class SpeedTreeWindAsset : public NamedObject
{
public:
    explicit SpeedTreeWindAsset(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(SpeedTreeWindAsset)
    void OnCreatedOrLoaded(AwakeFromLoadMode) override {}
    DECLARE_OBJECT_SERIALIZE()

    // CRC-32 of the stored record, recomputed after each load.
    uint32_t GetParamsHash();
    uint32_t GetGlobalParamsHash();
    // Edits of m_Wind's parameters must be followed by this.
    void SetParamsDirty() { m_ParamsDirty = true; }

    SpeedTreeWind m_Wind;

private:
    void UpdateHashes();

    uint32_t m_ParamsHash;
    uint32_t m_GlobalParamsHash;
    bool m_ParamsDirty;
};

void RegisterClass_SpeedTreeWindAsset();
