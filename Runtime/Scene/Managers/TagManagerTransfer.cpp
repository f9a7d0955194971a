#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <cstdio>
#include <type_traits>
#include "Runtime/Scene/Managers/TagManager.h"

namespace
{
const uint32_t kTagValueMetaFlags = 0x800;
const int kTagManagerVersion = 2;
// Settings of this version kept one string field per layer in place of "layers".
const int kLastVersionWithLayerFields = 1;

// Only the user layers ("User Layer 8" .. "User Layer 31") are read; the
// stored names of the built-in layers ("Builtin Layer %d") never win.
void FormatOldUserLayerFieldName(int layer, char (&out)[32])
{
    snprintf(out, sizeof(out), "User Layer %d", layer);
}
}

// The flag byte is copied with an entry but never stored.
template<>
struct SerializeTraits<SortingLayerEntry>
{
    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SortingLayerEntry& entry, TransferFunction& transfer)
    {
        transfer.Transfer(entry.name, "name");
        transfer.Transfer(entry.uniqueID, "uniqueID");
    }
};

// Reading rebuilds the vocabularies from the stored names: Reset, the user
// tags, the user layers (the built-in names always win), then the sorting
// layers. A field the file lacks leaves the state Reset gave.
template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(kTagManagerVersion);

    if (!transfer.IsReading())
    {
        TagNameVector tags;
        CollectUserTagNames(tags);
        transfer.Transfer(tags, "tags", kTagValueMetaFlags);
        TagNameVector layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", kTagValueMetaFlags);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        return;
    }

    TagManager::Reset();

    TagNameVector tags;
    transfer.Transfer(tags, "tags", kTagValueMetaFlags);
    RegisterUserTags(tags.data(), tags.size());

    bool readOldLayerFields = false;
    if constexpr (std::is_same<TransferFunction, TypeTreeReader>::value)
    {
        if (transfer.IsVersionSmallerOrEqual(kLastVersionWithLayerFields))
        {
            readOldLayerFields = true;
            // Only the fields present in the file are registered.
            for (int layer = kFirstUserLayer; layer < kLayerCount; ++layer)
            {
                char fieldName[32];
                FormatOldUserLayerFieldName(layer, fieldName);
                EngineString name;
                ConversionFunction* converter = nullptr;
                int result = transfer.BeginTransfer(fieldName, CommonString(string), &converter, false);
                if (result == TypeTreeReader::kFieldAbsent)
                    continue;
                if (result == TypeTreeReader::kFieldTypeDiffers)
                {
                    if (converter != nullptr)
                        converter(&name, transfer);
                }
                else
                    SerializeTraits<EngineString>::Transfer(name, transfer);
                transfer.EndTransfer();
                RegisterUserLayer(layer, name.c_str());
            }
        }
    }
    if (!readOldLayerFields)
    {
        TagNameVector layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers", kTagValueMetaFlags);
        RegisterUserLayers(layers.data(), layers.size());
    }

    SortingLayerVector sortingLayers(m_SortingLayers);
    transfer.Transfer(sortingLayers, "m_SortingLayers");
    SetSortingLayers(sortingLayers.data(), sortingLayers.size());
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)
INSTANTIATE_OBJECT_TRANSFER(TagManager)
