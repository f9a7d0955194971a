/*
 * Defines how a material and its property maps are written to and read from serialized data.
 * Material::Transfer handles its own fields and passes the saved properties on to
 * OrvixPropertySheet::Transfer, which sends each map through TransferPropertyMap. That function
 * copies a map into an array of name and value pairs, transfers the array, and rebuilds the map
 * from it when reading. Reference remapping takes a separate route that works on the texture
 * references in place.
 */
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include <type_traits>
#include <vector>

#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Shaders/Material.h"

// On disk a property name is its text ("FastPropertyName" with one field,
// "name"); in memory it is the interned integer. The maps are stored as
// arrays of pairs in the maps' order.
namespace
{
struct StoredPropertyName
{
    EngineString name;

    static const char* GetTypeString() { return "FastPropertyName"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name", kMetaFlagAlignBytes);
    }
};

// One array element. The strings "first" and "second" and the type name belong to the stored
// layout, so changing them changes the format.
template<class Value>
struct StoredProperty
{
    StoredPropertyName first;
    Value second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Gives OrvixTexEnv its stored type name and field order; TexEnvToStored and TexEnvFromStored wrap
// and unwrap it.
struct StoredTexEnv
{
    OrvixTexEnv env;

    static const char* GetTypeString() { return "OrvixTexEnv"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(env.m_Texture, "m_Texture");
        transfer.Transfer(env.m_Scale, "m_Scale");
        transfer.Transfer(env.m_Offset, "m_Offset");
    }
};

// One saved map through an array of pairs. Reading replaces the map; a name
// stored twice keeps its first value.
template<class Map, class StoredValue, class TransferFunction, class ToStored, class FromStored>
void TransferPropertyMap(Map& map, const char* name, TransferFunction& transfer, ToStored toStored, FromStored fromStored)
{
    typedef StoredProperty<StoredValue> Stored;
    std::vector<Stored> stored;
    // The array is filled for each transfer that isn't a read; a read starts with it empty and
    // lets the transfer size it.
    if (!transfer.IsReading())
    {
        stored.resize(map.size());
        size_t i = 0;
        for (const typename Map::value_type& entry : map)
        {
            stored[i].first.name = FastPropertyName::NameOf(entry.first);
            toStored(entry.second, stored[i].second);
            ++i;
        }
    }
    // Runs in both directions. The array is announced under the type name of a map, not of a
    // vector.
    transfer.TransferWithTypeString(stored, name, CommonString(map), kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        // The old contents go only after the array has been transferred. Entries that the stored
        // data lacks are therefore gone after a read.
        map.clear();
        for (const Stored& entry : stored)
        {
            // Interned integers are not stored, so the key is looked up anew from the text on each
            // read.
            const int key = FastPropertyName::Intern(entry.first.name.c_str());
            if (key == -1)
                continue; // an empty name names no property
            // For the float map this is uninitialised until fromStored assigns it, so a converter
            // has to set the whole value.
            typename Map::mapped_type value;
            fromStored(entry.second, value);
            map.insert(typename Map::value_type(key, value));
        }
    }
}

// Converter for types whose stored and in-memory forms are the same, used here for floats and
// colours.
template<class T>
void CopyValue(const T& from, T& to)
{
    to = from;
}

void TexEnvToStored(const OrvixTexEnv& env, StoredTexEnv& stored)
{
    stored.env = env;
}

void TexEnvFromStored(const StoredTexEnv& stored, OrvixTexEnv& env)
{
    env = stored.env;
}
}

template<class TransferFunction>
void OrvixPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // Remapping must edit the live references. TransferPropertyMap works on a copy that flows back
    // into the map only when reading, so a changed reference would be lost there.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
    {
        // The only references are the textures.
        for (TexEnvMap::value_type& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    // The order of these three calls is the order of the fields in the data: textures, floats,
    // colours.
    TransferPropertyMap<TexEnvMap, StoredTexEnv>(m_TexEnvs, "m_TexEnvs", transfer, TexEnvToStored, TexEnvFromStored);
    TransferPropertyMap<FloatMap, float>(m_Floats, "m_Floats", transfer, CopyValue<float>, CopyValue<float>);
    TransferPropertyMap<ColorMap, ColorRGBAf>(m_Colors, "m_Colors", transfer, CopyValue<ColorRGBAf>, CopyValue<ColorRGBAf>);
}

namespace Orvix
{
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    // The base class goes first, so its fields precede the material's own; the version set next is
    // the one for this class.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords", kMetaFlagAlignBytes);
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

}

IMPLEMENT_OBJECT_SERIALIZE(Orvix::Material)
INSTANTIATE_OBJECT_TRANSFER(Orvix::Material)
