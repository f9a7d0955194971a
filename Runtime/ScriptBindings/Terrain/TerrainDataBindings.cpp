// Internal calls of OrvixEngine.TerrainData: heights, splat maps, details,
// trees and the three prototype lists. Areas and arrays from scripts are
// checked against the maps and against their stated size before any copy.

#include <cstring>
#include <vector>

#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture/Texture2D.h"

namespace
{
// Shared by GetHeights and SetHeightsFromScript so that reading and writing report a bad area with
// the same text. It is passed as an argument to a "%s" format, not as the format itself.
const char kHeightsOutOfBounds[] = "Trying to access out-of-bounds terrain height information.";

// The managed classes needed to allocate arrays and records. They are fetched from the Mono
// manager on each use and not stored here.
const CommonScriptingClasses& Classes()
{
    return GetMonoManager().GetCommonClasses();
}

// The data of a managed array holding at least `needed` elements of
// elementSize bytes; null after raising ArgumentException otherwise.
template<class T>
T* CheckedArrayData(ScriptingArrayPtr array, int64_t needed)
{
    // A null array raises even when needed is 0, so an empty area does not excuse a missing array.
    if (array == nullptr)
    {
        RaiseNullException("(null)");
        return nullptr;
    }
    // The length is the total number of elements, also for arrays of two or three dimensions: a
    // [2,3] array has 6 and can cover an area of 3 by 2. The dimensions themselves are not
    // compared. A longer array is accepted, and the callers use its first values.
    if (needed < 0 || static_cast<int64_t>(GetScriptingArrayLength(array)) < needed)
    {
        RaiseArgumentException("The array holds fewer values than the area it is said to cover.");
        return nullptr;
    }
    // With nothing needed, null is returned without an exception, as an empty array has no element
    // 0 to point to. A caller that must tell this from a failure has to look at the size it asked
    // for, as SetHeightsFromScript does.
    return needed == 0 ? nullptr : static_cast<T*>(GetScriptingArrayElementPtr(array, 0, sizeof(T)));
}

// Named fields of a managed record class.
class ManagedRecord
{
public:
    // Keeps plain pointers and owns nothing. The array converters below build one for each element
    // and use it for a single conversion, with the class that the field names are looked up in.
    ManagedRecord(ScriptingObjectPtr object, ScriptingClassPtr klass) : m_Object(object), m_Class(klass) {}

    // A field that the class lacks reads as a zero value, since the result is value-initialised
    // before the copy. Exactly sizeof(T) bytes are copied, so T must have the size and layout of
    // the managed field: the caller names it, as in Read<float>, and nothing checks it.
    template<class T>
    T Read(const char* name) const
    {
        T value = T();
        if (const char* at = Address(name))
            std::memcpy(&value, at, sizeof(T));
        return value;
    }
    // The number of bytes comes from the type of the native member passed in, so changing that
    // member's type also changes how much of the managed object is overwritten. An unknown field
    // name is skipped silently; a misspelt name therefore shows up as a value that never arrives
    // in scripts.
    template<class T>
    void Write(const char* name, const T& value) const
    {
        if (char* at = Address(name))
            std::memcpy(at, &value, sizeof(T));
    }
    // An engine object reference: the managed object, or null for none.
    void WriteObject(const char* name, Object* object) const
    {
        // A managed reference is stored through the runtime helper and not by the raw copy in
        // Write, because a garbage collector may need to be told about reference stores.
        if (char* at = Address(name))
            ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(at),
                                    object != nullptr ? ObjectToScriptingObject(object) : nullptr);
    }
    // The instance ID behind a reference; 0 for null or a destroyed object.
    int ReadObjectID(const char* name) const
    {
        // The field holds a managed reference, which is first read as a pointer and then resolved
        // to the native object. A field missing from the class reads as null and so also gives 0.
        Object* object = ScriptingObjectToObject(Read<ScriptingObjectPtr>(name));
        return object != nullptr ? object->GetInstanceID() : 0;
    }

private:
    // The field's offset is counted from the start of the managed object, so it is added to the
    // object pointer as it is. Null means that the class has no field of that name, which Read,
    // Write and WriteObject each test for.
    char* Address(const char* name) const
    {
        ScriptingFieldPtr field = ScriptingClassGetField(m_Class, name);
        return field != nullptr ? reinterpret_cast<char*>(m_Object) + ScriptingFieldGetOffset(field) : nullptr;
    }

    ScriptingObjectPtr m_Object;
    ScriptingClassPtr m_Class;
};

// The converters come in pairs, one to scripts and one back. A field added to a prototype must go
// into both; if it is missing from the one that reads, a script that gets the list and sets it
// again resets that field to its native default.
void TreePrototypeToScript(const TreePrototype& p, const ManagedRecord& r)
{
    r.WriteObject("m_Prefab", static_cast<GameObject*>(p.prefab));
    r.Write("m_BendFactor", p.bendFactor);
}

void TreePrototypeFromScript(const ManagedRecord& r, TreePrototype& p)
{
    // References come back as instance IDs, not as pointers. A prefab that is null or destroyed
    // gives 0, which leaves the prototype without a prefab.
    p.prefab.SetInstanceID(r.ReadObjectID("m_Prefab"));
    p.bendFactor = r.Read<float>("m_BendFactor");
}

void DetailPrototypeToScript(const DetailPrototype& p, const ManagedRecord& r)
{
    // Both references are written whichever kind of detail this is, and an unset one becomes null,
    // so scripts see the mesh object and the texture independently of m_UsePrototypeMesh.
    r.WriteObject("m_Prototype", static_cast<GameObject*>(p.prototype));
    r.WriteObject("m_PrototypeTexture", static_cast<Texture2D*>(p.prototypeTexture));
    r.Write("m_HealthyColor", p.healthyColor);
    r.Write("m_DryColor", p.dryColor);
    r.Write("m_MinWidth", p.minWidth);
    r.Write("m_MaxWidth", p.maxWidth);
    r.Write("m_MinHeight", p.minHeight);
    r.Write("m_MaxHeight", p.maxHeight);
    r.Write("m_NoiseSpread", p.noiseSpread);
    r.Write("m_BendFactor", p.bendFactor);
    r.Write("m_RenderMode", p.renderMode);
    r.Write("m_UsePrototypeMesh", p.usePrototypeMesh);
}

void DetailPrototypeFromScript(const ManagedRecord& r, DetailPrototype& p)
{
    // The record is overwritten field by field in the same set as DetailPrototypeToScript writes.
    // Values are taken as the script left them; nothing here orders minimum and maximum or limits
    // a range.
    p.prototype.SetInstanceID(r.ReadObjectID("m_Prototype"));
    p.prototypeTexture.SetInstanceID(r.ReadObjectID("m_PrototypeTexture"));
    p.healthyColor = r.Read<ColorRGBAf>("m_HealthyColor");
    p.dryColor = r.Read<ColorRGBAf>("m_DryColor");
    p.minWidth = r.Read<float>("m_MinWidth");
    p.maxWidth = r.Read<float>("m_MaxWidth");
    p.minHeight = r.Read<float>("m_MinHeight");
    p.maxHeight = r.Read<float>("m_MaxHeight");
    p.noiseSpread = r.Read<float>("m_NoiseSpread");
    p.bendFactor = r.Read<float>("m_BendFactor");
    p.renderMode = r.Read<int>("m_RenderMode");
    // Read as a whole int, not as a bool, so the managed field must be four bytes wide like
    // m_RenderMode above.
    p.usePrototypeMesh = r.Read<int>("m_UsePrototypeMesh");
}

void SplatPrototypeToScript(const SplatPrototype& p, const ManagedRecord& r)
{
    // The texture and the normal map are independent, and a layer without a normal map hands null
    // to the script.
    r.WriteObject("m_Texture", static_cast<Texture2D*>(p.texture));
    r.WriteObject("m_NormalMap", static_cast<Texture2D*>(p.normalMap));
    r.Write("m_TileSize", p.tileSize);
    r.Write("m_TileOffset", p.tileOffset);
    r.Write("m_SpecularMetallic", p.specularMetallic);
}

void SplatPrototypeFromScript(const ManagedRecord& r, SplatPrototype& p)
{
    p.texture.SetInstanceID(r.ReadObjectID("m_Texture"));
    p.normalMap.SetInstanceID(r.ReadObjectID("m_NormalMap"));
    p.tileSize = r.Read<Vector2f>("m_TileSize");
    p.tileOffset = r.Read<Vector2f>("m_TileOffset");
    // Four floats travel in one copy, so the managed field has to be a struct of four floats in
    // the same order.
    p.specularMetallic = r.Read<Vector4f>("m_SpecularMetallic");
}

template<class Record>
ScriptingArrayPtr VectorToScriptingClassArray(const std::vector<Record>& records, ScriptingClassPtr klass,
                                              void (*toScript)(const Record&, const ManagedRecord&))
{
    // Creates an array of references and then one managed object per record, in the order of the
    // list. The objects are copies: a script that changes one must assign the whole array back for
    // the change to reach the database. An empty list gives an empty array, not null.
    ScriptingArrayPtr array = ScriptingArrayNew(klass, sizeof(ScriptingObjectPtr), records.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < records.size(); ++i)
    {
        ScriptingObjectPtr object = ScriptingObjectNew(klass);
        // If one object cannot be created, the whole result is dropped, so scripts do not receive
        // an array with null entries that the matching setter would refuse.
        if (object == nullptr)
            return nullptr;
        toScript(records[i], ManagedRecord(object, klass));
        ScriptingArraySetElement(array, i, object);
    }
    return array;
}

// False (after raising) when an element is null; the list is then not to be used.
template<class Record>
bool ScriptingClassArrayToVector(ScriptingArrayPtr array, ScriptingClassPtr klass, std::vector<Record>& out,
                                 void (*fromScript)(const ManagedRecord&, Record&))
{
    out.clear();
    // A null array counts as an empty list and succeeds, so assigning null to one of the prototype
    // properties passes an empty list to the database.
    if (array == nullptr)
        return true;
    // All records are created with default values first and then filled in place, so a field that
    // a converter does not set keeps its default.
    out.resize(GetScriptingArrayLength(array));
    for (size_t i = 0; i < out.size(); ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(array, i);
        // With three elements of which the second is null, the message names element 1 and the
        // third is not read. The output then holds a mix of filled and default records, but the
        // setters pass it on only when the result is true, so the database keeps its old list.
        if (element == nullptr)
        {
            RaiseNullException("Element %d is null", static_cast<int>(i));
            return false;
        }
        fromScript(ManagedRecord(element, klass), out[i]);
    }
    return true;
}

// Shared body of Internal_SetHeights and Internal_SetHeightsDelayLOD. It resolves the data, checks
// the area against the heightmap, checks the array against the area, and only then writes, so a
// refused call changes no height.
void SetHeightsFromScript(ScriptingRef<TerrainData> self, int xBase, int yBase, int width, int height,
                          ScriptingArrayPtr heights, bool delayLOD)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return;
    Heightmap& map = data->GetHeightmap();
    // The limits are compared by subtraction because xBase + width could overflow an int. The sign
    // tests come first, so the subtraction itself stays in range. On a map 513 wide with width 13,
    // the limit is 500: an xBase of 500 passes, covering samples 500 to 512, and 501 raises.
    if (width < 0 || height < 0 || xBase < 0 || yBase < 0 || xBase > map.GetWidth() - width ||
        yBase > map.GetHeight() - height)
    {
        RaiseArgumentException("%s", kHeightsOutOfBounds);
        return;
    }
    // One factor is widened before multiplying, so the product is formed in 64 bits: 65536 by
    // 65536 would not fit an int.
    const float* values = CheckedArrayData<float>(heights, static_cast<int64_t>(width) * height);
    // Null means failure only if values were needed; in that case the exception has been raised
    // already. For an empty area null is the normal answer, and the next test ends the call
    // quietly.
    if (values == nullptr && static_cast<int64_t>(width) * height != 0)
        return;
    if (width == 0 || height == 0)
        return;
    // The values are read row by row from the start of the managed array, which has to stay
    // unchanged during the call because no copy is made.
    map.SetHeights(xBase, yBase, width, height, values, delayLOD);
    // Trees stand on the terrain, so their positions are updated after new heights are in. With
    // delayLOD this step is left out, and the trees keep their positions until a later
    // recalculation, for example through the RecalculateTreePositions call.
    if (!delayLOD)
        data->GetTreeDatabase().RecalculateTreePositions();
}
}

void TerrainData_CUSTOM_Internal_Create(ScriptingRef<TerrainData> mono)
{
    TerrainData* data = NewObjectWithLabel<TerrainData>(kMemBaseObject);
    // Nothing has been bound yet, so on failure the managed object stays without native data, and
    // later calls on it raise through NativeOrRaise.
    if (data == nullptr || Object::AssignNewInstanceID(data) == nullptr)
        return;
    data->Reset();
    // Has to follow Reset, so that resolution 0 replaces whatever Reset set up. Scripts choose the
    // real size afterwards through heightmapResolution.
    data->GetHeightmap().SetResolution(0);
    BindScriptingObject(mono, data);
    // Comes last, when the instance ID, the initial state and the managed object are in place.
    data->OnCreatedOrLoaded(kAwakeInstantiated);
}

bool TerrainData_CUSTOM_HasUser(ScriptingRef<TerrainData> self, ScriptingRef<Orvix::GameObject> user)
{
    TerrainData* data = self.NativeOrRaise();
    // The user may be null, as only the data is checked. For missing data the second operand is
    // not evaluated, and the result is false together with the exception.
    return data != nullptr && data->HasUser(user.Native());
}

void TerrainData_CUSTOM_AddUser(ScriptingRef<TerrainData> self, ScriptingRef<Orvix::GameObject> user)
{
    // The user is passed as a pointer, or as null if the script gave a null or destroyed object.
    // AddUser and RemoveUser are meant to be paired by the caller; these bindings keep no count of
    // their own.
    if (TerrainData* data = self.NativeOrRaise())
        data->AddUser(user.Native());
}

void TerrainData_CUSTOM_RemoveUser(ScriptingRef<TerrainData> self, ScriptingRef<Orvix::GameObject> user)
{
    if (TerrainData* data = self.NativeOrRaise())
        data->RemoveUser(user.Native());
}

// --- Heights ------------------------------------------------------------------------------------
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropHeightmapWidth, int, native->GetHeightmap().GetWidth())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropHeightmapHeight, int, native->GetHeightmap().GetHeight())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropHeightmapResolution, int, native->GetHeightmap().GetWidth())
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropHeightmapResolution, int,
                  native->GetHeightmap().SetResolution(value))
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropHeightmapScale, Vector3f, native->GetHeightmap().GetScale())
ORVIX_BINDING_GET_REF(TerrainData, TerrainData_CUSTOM_INTERNAL_get_size, Vector3f, native->GetHeightmap().GetSize())
ORVIX_BINDING_SET_REF(TerrainData, TerrainData_CUSTOM_INTERNAL_set_size, Vector3f, native->GetHeightmap().SetSize(*value))
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropThickness, float, native->GetHeightmap().GetThickness())
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropThickness, float, native->GetHeightmap().SetThickness(value))

float TerrainData_CUSTOM_GetHeight(ScriptingRef<TerrainData> self, int x, int y)
{
    // Takes whole sample indexes and passes them on unchanged, while the interpolated height,
    // steepness and normal calls take float coordinates.
    TerrainData* data = self.NativeOrRaise();
    return data != nullptr ? data->GetHeightmap().GetHeight(x, y) : 0.0f;
}

float TerrainData_CUSTOM_GetInterpolatedHeight(ScriptingRef<TerrainData> self, float x, float y)
{
    TerrainData* data = self.NativeOrRaise();
    return data != nullptr ? data->GetHeightmap().GetInterpolatedHeight(x, y) : 0.0f;
}

ScriptingArrayPtr TerrainData_CUSTOM_GetHeights(ScriptingRef<TerrainData> self, int xBase, int yBase, int width, int height)
{
    // The signs can be tested without the heightmap, so this comes before the data is resolved. A
    // negative argument on destroyed data therefore raises the argument exception and not the one
    // for the missing object.
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0)
    {
        RaiseArgumentException("%s", kHeightsOutOfBounds);
        return nullptr;
    }
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return nullptr;
    const Heightmap& map = data->GetHeightmap();
    // Relies on the sign tests above: as width and height are not negative, the subtraction cannot
    // overflow, and neither can a sum, since none is formed. An area that ends exactly at the
    // map's edge is allowed.
    if (xBase > map.GetWidth() - width || yBase > map.GetHeight() - height)
    {
        RaiseArgumentException("%s", kHeightsOutOfBounds);
        return nullptr;
    }
    // Rows are the first dimension, so scripts index the result as [y, x]. Managed arrays store
    // rows one after another: in an area 3 wide, [1, 2] is the sixth value, at 1 * 3 + 2 = 5,
    // counted from 0.
    ScriptingArrayPtr array = ScriptingArrayNew2D(Classes().systemSingle, sizeof(float), height, width);
    // An array with a zero dimension has no first element to take the address of. The script still
    // gets that empty array, not null.
    if (array != nullptr && width > 0 && height > 0)
        map.GetHeights(xBase, yBase, width, height, static_cast<float*>(GetScriptingArrayElementPtr(array, 0, sizeof(float))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetHeights(ScriptingRef<TerrainData> self, int xBase, int yBase, int width, int height,
                                            ScriptingArrayPtr heights)
{
    // The immediate form: the trees are repositioned in the same call.
    SetHeightsFromScript(self, xBase, yBase, width, height, heights, false);
}

void TerrainData_CUSTOM_Internal_SetHeightsDelayLOD(ScriptingRef<TerrainData> self, int xBase, int yBase, int width, int height,
                                                    ScriptingArrayPtr heights)
{
    // The delayed form suits a series of edits, because the tree update is not repeated for each
    // of them.
    SetHeightsFromScript(self, xBase, yBase, width, height, heights, true);
}

float TerrainData_CUSTOM_GetSteepness(ScriptingRef<TerrainData> self, float x, float y)
{
    TerrainData* data = self.NativeOrRaise();
    return data != nullptr ? data->GetHeightmap().GetSteepness(x, y) : 0.0f;
}

Vector3f TerrainData_CUSTOM_GetInterpolatedNormal(ScriptingRef<TerrainData> self, float x, float y)
{
    TerrainData* data = self.NativeOrRaise();
    // A zero vector is not a valid normal, so it can be told from a real result; it comes with the
    // exception for missing data.
    return data != nullptr ? data->GetHeightmap().GetInterpolatedNormal(x, y) : Vector3f(0, 0, 0);
}

int TerrainData_CUSTOM_GetAdjustedSize(ScriptingRef<TerrainData> self, int size)
{
    // The calculation is static and does not depend on the object. The data is resolved just so
    // that the call raises on a destroyed object like its neighbours.
    return self.NativeOrRaise() != nullptr ? Heightmap::GetAdjustedSize(size) : 0;
}

// --- Grass and details --------------------------------------------------------------------------
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropWavingGrassStrength, float,
                  native->GetDetailDatabase().m_WavingGrassStrength)
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropWavingGrassStrength, float,
                  native->GetDetailDatabase().m_WavingGrassStrength = value)
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropWavingGrassAmount, float,
                  native->GetDetailDatabase().m_WavingGrassAmount)
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropWavingGrassAmount, float,
                  native->GetDetailDatabase().m_WavingGrassAmount = value)
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropWavingGrassSpeed, float,
                  native->GetDetailDatabase().m_WavingGrassSpeed)
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropWavingGrassSpeed, float,
                  native->GetDetailDatabase().m_WavingGrassSpeed = value)
ORVIX_BINDING_GET_REF(TerrainData, TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint, ColorRGBAf,
                      native->GetDetailDatabase().m_WavingGrassTint)
ORVIX_BINDING_SET_REF(TerrainData, TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint, ColorRGBAf,
                      native->GetDetailDatabase().m_WavingGrassTint = *value)
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropDetailWidth, int, native->GetDetailDatabase().GetResolution())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropDetailHeight, int, native->GetDetailDatabase().GetResolution())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropDetailResolution, int,
                  native->GetDetailDatabase().GetResolution())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropDetailResolutionPerPatch, int,
                  native->GetDetailDatabase().GetResolutionPerPatch())

void TerrainData_CUSTOM_SetDetailResolution(ScriptingRef<TerrainData> self, int resolution, int resolutionPerPatch)
{
    // Both values are set in one call, which is why detailResolution and detailResolutionPerPatch
    // are registered as read-only properties.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetDetailDatabase().SetDetailResolution(resolution, resolutionPerPatch);
}

void TerrainData_CUSTOM_ResetDirtyDetails(ScriptingRef<TerrainData> self)
{
    if (TerrainData* data = self.NativeOrRaise())
        data->GetDetailDatabase().ResetDirtyDetails();
}

void TerrainData_CUSTOM_RefreshPrototypes(ScriptingRef<TerrainData> self)
{
    if (TerrainData* data = self.NativeOrRaise())
    {
        // Prototypes live in two databases, details and trees, and both are refreshed so that a
        // changed prefab or texture is picked up wherever it is used.
        data->GetDetailDatabase().RefreshPrototypes();
        data->GetTreeDatabase().RefreshPrototypeRenderData();
    }
}

ScriptingArrayPtr TerrainData_Get_Custom_PropDetailPrototypes(ScriptingRef<TerrainData> self)
{
    TerrainData* data = self.NativeOrRaise();
    // The converter is passed as a function pointer, which also fixes the record type of the
    // template. The class must be the one that declares the field names used by that converter.
    return data != nullptr ? VectorToScriptingClassArray(data->GetDetailDatabase().GetDetailPrototypes(),
                                                         Classes().detailPrototype, &DetailPrototypeToScript)
                           : nullptr;
}

void TerrainData_Set_Custom_PropDetailPrototypes(ScriptingRef<TerrainData> self, ScriptingArrayPtr value)
{
    TerrainData* data = self.NativeOrRaise();
    std::vector<DetailPrototype> prototypes;
    // The list is converted into a local vector first and handed over in one step. If the data is
    // missing, the array is not read at all, so one call does not raise for both.
    if (data != nullptr &&
        ScriptingClassArrayToVector(value, Classes().detailPrototype, prototypes, &DetailPrototypeFromScript))
        data->GetDetailDatabase().SetDetailPrototypes(prototypes);
}

ScriptingArrayOf<int> TerrainData_CUSTOM_GetSupportedLayers(ScriptingRef<TerrainData> self, int xBase, int yBase, int totalWidth,
                                                        int totalHeight)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return nullptr;
    const DetailDatabase& details = data->GetDetailDatabase();
    // The first pass has no output buffer and just returns the number of layers, which sizes the
    // array; the second pass fills it. Both must get the same area, as a larger result in the
    // second pass would not fit the array.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, nullptr);
    ScriptingArrayPtr array = ScriptingArrayNew(Classes().systemInt32, sizeof(int), count);
    // When no layer is found, the second pass is skipped and the script gets an empty array.
    if (array != nullptr && count > 0)
        details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight,
                                   static_cast<int*>(GetScriptingArrayElementPtr(array, 0, sizeof(int))));
    return array;
}

ScriptingArrayPtr TerrainData_CUSTOM_GetDetailLayer(ScriptingRef<TerrainData> self, int xBase, int yBase, int width, int height,
                                                    int layer)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return nullptr;
    // Sizes have to be non-negative before they are used as array dimensions. The base position is
    // not part of this test and goes to the detail database as given.
    if (width < 0 || height < 0)
    {
        RaiseArgumentException("Invalid argument for GetDetailLayer");
        return nullptr;
    }
    // Indexed as [y, x] by scripts, like the result of GetHeights, but with int elements.
    ScriptingArrayPtr array = ScriptingArrayNew2D(Classes().systemInt32, sizeof(int), height, width);
    if (array != nullptr && width > 0 && height > 0)
        data->GetDetailDatabase().GetLayer(xBase, yBase, width, height, layer,
                                           static_cast<int*>(GetScriptingArrayElementPtr(array, 0, sizeof(int))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetDetailLayer(ScriptingRef<TerrainData> self, int xBase, int yBase, int totalWidth,
                                                int totalHeight, int detailIndex, ScriptingArrayPtr details)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return;
    // This cannot be left to CheckedArrayData: two negative sizes multiply to a positive number,
    // so -2 by -3 would look like an area of 6 values.
    if (totalWidth < 0 || totalHeight < 0)
    {
        RaiseArgumentException("The array holds fewer values than the area it is said to cover.");
        return;
    }
    const int* values = CheckedArrayData<int>(details, static_cast<int64_t>(totalWidth) * totalHeight);
    // Null covers two cases that both need no write: a failed check, which has already raised, and
    // an empty area, which is silently ignored.
    if (values != nullptr)
        data->GetDetailDatabase().SetLayers(xBase, yBase, totalWidth, totalHeight, detailIndex, values);
}

void TerrainData_CUSTOM_RemoveDetailPrototype(ScriptingRef<TerrainData> self, int index)
{
    // Removes by position in the prototype list, so the prototypes after it move down and indexes
    // a script has kept may then mean another prototype.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetDetailDatabase().RemoveDetailPrototype(index);
}

// --- Trees --------------------------------------------------------------------------------------
static_assert(sizeof(TreeInstance) == 40, "tree instances are copied as 40-byte blocks to and from scripts");

ScriptingArrayOf<TreeInstance> TerrainData_Get_Custom_PropTreeInstances(ScriptingRef<TerrainData> self)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return nullptr;
    // A reference, so the list is copied once, into the managed array, and not twice.
    const std::vector<TreeInstance>& trees = data->GetTreeDatabase().m_TreeInstances;
    // The elements are structs stored inline, not references, so the element size is that of the
    // struct. Ten trees take 400 bytes and are filled by a single block copy.
    ScriptingArrayPtr array = ScriptingArrayNew(Classes().treeInstance, sizeof(TreeInstance), trees.size());
    if (array != nullptr && !trees.empty())
        std::memcpy(GetScriptingArrayElementPtr(array, 0, sizeof(TreeInstance)), trees.data(),
                    trees.size() * sizeof(TreeInstance));
    return array;
}

void TerrainData_Set_Custom_PropTreeInstances(ScriptingRef<TerrainData> self, ScriptingArrayOf<TreeInstance> value)
{
    // Null is refused, in contrast to the prototype lists, where it means empty. The test comes
    // before anything is touched, so the trees stay as they were; to remove all trees a script
    // assigns an empty array.
    if (value == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return;
    std::vector<TreeInstance>& trees = data->GetTreeDatabase().m_TreeInstances;
    // The stored list is overwritten in place. Resizing first makes room for exactly the number of
    // bytes copied below; for an empty array the copy is skipped and the list ends up empty.
    trees.resize(GetScriptingArrayLength(value));
    if (!trees.empty())
        std::memcpy(trees.data(), GetScriptingArrayElementPtr(value, 0, sizeof(TreeInstance)),
                    trees.size() * sizeof(TreeInstance));
    // The block copy bypasses the tree database, so it must be told afterwards that its instances
    // were replaced. It is called for an emptied list too.
    data->GetTreeDatabase().UpdateTreeInstances();
}

namespace
{
// The stored tree at index, or null after raising.
const TreeInstance* TreeAt(const TerrainData& data, int index)
{
    const std::vector<TreeInstance>& trees = data.GetTreeDatabase().m_TreeInstances;
    // The size is cast to int so that the comparison is signed. With 5 trees, indexes 0 to 4 pass,
    // while -1 and 5 raise.
    if (index < 0 || index >= static_cast<int>(trees.size()))
    {
        RaiseOutOfRangeException("index");
        return nullptr;
    }
    // Points into the database's vector, so it is valid only until that list is resized or
    // replaced. The callers use it at once and do not keep it.
    return &trees[index];
}
}

TreeInstance TerrainData_CUSTOM_GetTreeInstance(ScriptingRef<TerrainData> self, int index)
{
    TerrainData* data = self.NativeOrRaise();
    const TreeInstance* tree = data != nullptr ? TreeAt(*data, index) : nullptr;
    // The tree is returned as a copy; changing it in a script has no effect until it is passed to
    // SetTreeInstance. After an exception a default instance fills the return value.
    return tree != nullptr ? *tree : TreeInstance();
}

void TerrainData_CUSTOM_INTERNAL_CALL_SetTreeInstance(ScriptingRef<TerrainData> self, int index, const TreeInstance* instance)
{
    TerrainData* data = NativeOrRaise<TerrainData>(self);
    const TreeInstance* stored = data != nullptr ? TreeAt(*data, index) : nullptr;
    // Either the data or the index was bad, and the exception has been raised by whichever check
    // failed.
    if (stored == nullptr)
        return;
    // The field index is the tree's prototype, not its place in the list, which is the parameter
    // of the same name.
    if (instance->index != stored->index)
    {
        RaiseArgumentException("Cannot change the tree prototype.");
        return;
    }
    // The coordinates must be exactly equal, with no tolerance, so a script should start from the
    // instance it got from GetTreeInstance. As equality is tested and then negated, a NaN
    // coordinate is also refused.
    if (!(instance->position.x == stored->position.x && instance->position.y == stored->position.y &&
          instance->position.z == stored->position.z))
    {
        RaiseArgumentException("Cannot change the tree position.");
        return;
    }
    // With prototype and position known to be unchanged, what is left to differ are the other
    // fields of the instance.
    data->GetTreeDatabase().SetTreeInstance(index, *instance);
}

// Read from the same list that treeInstances copies, but without building an array, so it is the
// cheaper way to ask for the number.
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropTreeInstanceCount, int,
                  native->GetTreeDatabase().m_TreeInstances.size())

ScriptingArrayPtr TerrainData_Get_Custom_PropTreePrototypes(ScriptingRef<TerrainData> self)
{
    TerrainData* data = self.NativeOrRaise();
    // The tree database exposes its prototype list as a member, while details and splats are read
    // through a getter; the conversion is the same.
    return data != nullptr ? VectorToScriptingClassArray(data->GetTreeDatabase().m_TreePrototypes,
                                                         Classes().treePrototype, &TreePrototypeToScript)
                           : nullptr;
}

void TerrainData_Set_Custom_PropTreePrototypes(ScriptingRef<TerrainData> self, ScriptingArrayPtr value)
{
    TerrainData* data = self.NativeOrRaise();
    std::vector<TreePrototype> prototypes;
    // If an element is null, the exception is raised and the stored prototypes are kept.
    if (data != nullptr && ScriptingClassArrayToVector(value, Classes().treePrototype, prototypes, &TreePrototypeFromScript))
        data->GetTreeDatabase().SetTreePrototypes(prototypes);
}

void TerrainData_CUSTOM_RemoveTreePrototype(ScriptingRef<TerrainData> self, int index)
{
    // The index refers to the prototype list, not to the tree instances.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetTreeDatabase().RemoveTreePrototype(index);
}

void TerrainData_CUSTOM_RecalculateTreePositions(ScriptingRef<TerrainData> self)
{
    // The same step that a non-delayed SetHeights takes. Scripts call it after delayed height
    // edits to bring the trees up to date.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetTreeDatabase().RecalculateTreePositions();
}

void TerrainData_CUSTOM_AddTree(ScriptingRef<TerrainData> self, TreeInstance* tree)
{
    // The tree is passed by address and must be valid; it is read only after the data has been
    // resolved.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetTreeDatabase().AddTree(*tree);
}

int TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees(ScriptingRef<TerrainData> self, const Vector2f* position, float radius,
                                                 int prototypeIndex)
{
    TerrainData* data = NativeOrRaise<TerrainData>(self);
    // The database's result is passed back to the script; 0 is also returned, after an exception,
    // when the data is missing.
    return data != nullptr ? data->GetTreeDatabase().RemoveTrees(*position, radius, prototypeIndex) : 0;
}

// --- Splat maps ---------------------------------------------------------------------------------
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropAlphamapLayers, int, native->GetSplatDatabase().GetLayerCount())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropAlphamapResolution, int,
                  native->GetSplatDatabase().GetAlphamapResolution())
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropAlphamapResolution, int,
                  native->GetSplatDatabase().SetAlphamapResolution(value))
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropAlphamapWidth, int,
                  native->GetSplatDatabase().GetAlphamapResolution())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropAlphamapHeight, int,
                  native->GetSplatDatabase().GetAlphamapResolution())
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropBaseMapResolution, int,
                  native->GetSplatDatabase().GetBaseMapResolution())
ORVIX_BINDING_SET(TerrainData, TerrainData_Set_Custom_PropBaseMapResolution, int,
                  native->GetSplatDatabase().SetBaseMapResolution(value))
ORVIX_BINDING_GET(TerrainData, TerrainData_Get_Custom_PropAlphamapTextureCount, int,
                  native->GetSplatDatabase().GetAlphaTextureCount())

ScriptingArrayPtr TerrainData_CUSTOM_GetAlphamaps(ScriptingRef<TerrainData> self, int x, int y, int width, int height)
{
    // As in GetHeights, the signs are tested before the data is resolved, and the limits after it,
    // when the resolution is known.
    if (x < 0 || y < 0 || width < 0 || height < 0)
    {
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
        return nullptr;
    }
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return nullptr;
    SplatDatabase& splat = data->GetSplatDatabase();
    const int resolution = splat.GetAlphamapResolution();
    // The alphamap is square, so one resolution limits both directions. At resolution 512 and
    // width 100, x may be at most 412.
    if (x > resolution - width || y > resolution - height)
    {
        RaiseArgumentException("Invalid argument for GetAlphaMaps");
        return nullptr;
    }
    // The script does not choose the number of layers: it always gets all of them for the area.
    const int layers = splat.GetLayerCount();
    // Indexed as [y, x, layer], so the weights of one point lie next to each other. In an area 4
    // wide with 3 layers, [1, 2, 1] is at (1 * 4 + 2) * 3 + 1 = 19.
    ScriptingArrayPtr array = ScriptingArrayNew3D(Classes().systemSingle, sizeof(float), height, width, layers);
    // The product is 0 if either side is empty or there are no splat layers yet; the empty array
    // is then returned without being filled.
    if (array != nullptr && static_cast<int64_t>(width) * height * layers > 0)
        splat.GetAlphamaps(x, y, width, height, static_cast<float*>(GetScriptingArrayElementPtr(array, 0, sizeof(float))));
    return array;
}

void TerrainData_CUSTOM_Internal_SetAlphamaps(ScriptingRef<TerrainData> self, int x, int y, int width, int height,
                                              ScriptingArrayPtr map)
{
    TerrainData* data = self.NativeOrRaise();
    if (data == nullptr)
        return;
    SplatDatabase& splat = data->GetSplatDatabase();
    const int resolution = splat.GetAlphamapResolution();
    // All limits are tested here together, as the data is resolved first. On missing data the
    // object exception therefore comes before any complaint about the area, which is the reverse
    // of GetAlphamaps.
    if (x < 0 || y < 0 || width < 0 || height < 0 || x > resolution - width || y > resolution - height)
    {
        RaiseArgumentException("Invalid argument for SetAlphaMaps");
        return;
    }
    // The array must hold a weight for each layer at each point: an area of 2 by 2 with 3 layers
    // needs 12 values. The cast makes the whole product 64-bit. If the layer count has grown since
    // the script built its array, the array is too short and is refused.
    const float* weights = CheckedArrayData<float>(map, static_cast<int64_t>(width) * height * splat.GetLayerCount());
    // Nothing is written after a failed check, nor for an area or layer count of zero, which
    // raises nothing.
    if (weights != nullptr)
        splat.SetAlphamaps(x, y, width, height, weights);
}

void TerrainData_CUSTOM_RecalculateBasemapIfDirty(ScriptingRef<TerrainData> self)
{
    // Does its work depending on the dirty state, which scripts can set through SetBasemapDirty.
    // Several splat edits can thus share one recalculation.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetSplatDatabase().RecalculateBasemapIfDirty();
}

void TerrainData_CUSTOM_SetBasemapDirty(ScriptingRef<TerrainData> self, bool dirty)
{
    // Sets the mark in either direction; passing false withdraws a pending recalculation request.
    if (TerrainData* data = self.NativeOrRaise())
        data->GetSplatDatabase().SetBasemapDirty(dirty);
}

ScriptingRef<Texture2D> TerrainData_CUSTOM_GetAlphamapTexture(ScriptingRef<TerrainData> self, int index)
{
    TerrainData* data = self.NativeOrRaise();
    // A null texture is a valid answer and reads as null without an exception from this binding.
    Texture2D* texture = data != nullptr ? data->GetSplatDatabase().GetAlphaTexture(index) : nullptr;
    return texture != nullptr ? ObjectToScriptingObject(texture) : nullptr;
}

ScriptingArrayPtr TerrainData_Get_Custom_PropSplatPrototypes(ScriptingRef<TerrainData> self)
{
    TerrainData* data = self.NativeOrRaise();
    // Works like the detail and tree prototype getters: new managed objects on each read, detached
    // from the stored layers.
    return data != nullptr ? VectorToScriptingClassArray(data->GetSplatDatabase().GetSplatPrototypes(),
                                                         Classes().splatPrototype, &SplatPrototypeToScript)
                           : nullptr;
}

void TerrainData_Set_Custom_PropSplatPrototypes(ScriptingRef<TerrainData> self, ScriptingArrayPtr value)
{
    TerrainData* data = self.NativeOrRaise();
    std::vector<SplatPrototype> prototypes;
    // Replaces the whole layer list at once. The number of layers decides how many weights per
    // point GetAlphamaps returns and Internal_SetAlphamaps expects, so scripts should fetch new
    // arrays after this.
    if (data != nullptr &&
        ScriptingClassArrayToVector(value, Classes().splatPrototype, prototypes, &SplatPrototypeFromScript))
        data->GetSplatDatabase().SetSplatPrototypes(prototypes);
}

void RegisterInternalCalls_OrvixEngineTerrainData()
{
    // Bound by name, so the order of the entries has no meaning and they do not follow the order
    // of the functions above. What matters is that each string agrees with the managed declaration
    // and that the function beside it has the matching parameters. Several read-only names, such
    // as alphamapWidth and alphamapHeight, have their own getter but return the same resolution.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.TerrainData::Internal_Create", &TerrainData_CUSTOM_Internal_Create),
        BindInternalCall("OrvixEngine.TerrainData::HasUser", &TerrainData_CUSTOM_HasUser),
        BindInternalCall("OrvixEngine.TerrainData::AddUser", &TerrainData_CUSTOM_AddUser),
        BindInternalCall("OrvixEngine.TerrainData::RemoveUser", &TerrainData_CUSTOM_RemoveUser),
        BindInternalCall("OrvixEngine.TerrainData::get_heightmapWidth", &TerrainData_Get_Custom_PropHeightmapWidth),
        BindInternalCall("OrvixEngine.TerrainData::get_heightmapHeight", &TerrainData_Get_Custom_PropHeightmapHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "heightmapResolution",
                            TerrainData_Get_Custom_PropHeightmapResolution,
                            TerrainData_Set_Custom_PropHeightmapResolution),
        BindInternalCall("OrvixEngine.TerrainData::get_heightmapScale", &TerrainData_Get_Custom_PropHeightmapScale),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_get_size", &TerrainData_CUSTOM_INTERNAL_get_size),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_set_size", &TerrainData_CUSTOM_INTERNAL_set_size),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "thickness", TerrainData_Get_Custom_PropThickness,
                            TerrainData_Set_Custom_PropThickness),
        BindInternalCall("OrvixEngine.TerrainData::GetHeight", &TerrainData_CUSTOM_GetHeight),
        BindInternalCall("OrvixEngine.TerrainData::GetInterpolatedHeight", &TerrainData_CUSTOM_GetInterpolatedHeight),
        BindInternalCall("OrvixEngine.TerrainData::GetHeights", &TerrainData_CUSTOM_GetHeights),
        BindInternalCall("OrvixEngine.TerrainData::Internal_SetHeights", &TerrainData_CUSTOM_Internal_SetHeights),
        BindInternalCall("OrvixEngine.TerrainData::Internal_SetHeightsDelayLOD",
                         &TerrainData_CUSTOM_Internal_SetHeightsDelayLOD),
        BindInternalCall("OrvixEngine.TerrainData::GetSteepness", &TerrainData_CUSTOM_GetSteepness),
        BindInternalCall("OrvixEngine.TerrainData::GetInterpolatedNormal", &TerrainData_CUSTOM_GetInterpolatedNormal),
        BindInternalCall("OrvixEngine.TerrainData::GetAdjustedSize", &TerrainData_CUSTOM_GetAdjustedSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "wavingGrassStrength",
                            TerrainData_Get_Custom_PropWavingGrassStrength,
                            TerrainData_Set_Custom_PropWavingGrassStrength),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "wavingGrassAmount",
                            TerrainData_Get_Custom_PropWavingGrassAmount,
                            TerrainData_Set_Custom_PropWavingGrassAmount),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "wavingGrassSpeed", TerrainData_Get_Custom_PropWavingGrassSpeed,
                            TerrainData_Set_Custom_PropWavingGrassSpeed),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_get_wavingGrassTint",
                         &TerrainData_CUSTOM_INTERNAL_get_wavingGrassTint),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_set_wavingGrassTint",
                         &TerrainData_CUSTOM_INTERNAL_set_wavingGrassTint),
        BindInternalCall("OrvixEngine.TerrainData::get_detailWidth", &TerrainData_Get_Custom_PropDetailWidth),
        BindInternalCall("OrvixEngine.TerrainData::get_detailHeight", &TerrainData_Get_Custom_PropDetailHeight),
        BindInternalCall("OrvixEngine.TerrainData::SetDetailResolution", &TerrainData_CUSTOM_SetDetailResolution),
        BindInternalCall("OrvixEngine.TerrainData::get_detailResolution", &TerrainData_Get_Custom_PropDetailResolution),
        BindInternalCall("OrvixEngine.TerrainData::get_detailResolutionPerPatch",
                         &TerrainData_Get_Custom_PropDetailResolutionPerPatch),
        BindInternalCall("OrvixEngine.TerrainData::ResetDirtyDetails", &TerrainData_CUSTOM_ResetDirtyDetails),
        BindInternalCall("OrvixEngine.TerrainData::RefreshPrototypes", &TerrainData_CUSTOM_RefreshPrototypes),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "detailPrototypes", TerrainData_Get_Custom_PropDetailPrototypes,
                            TerrainData_Set_Custom_PropDetailPrototypes),
        BindInternalCall("OrvixEngine.TerrainData::GetSupportedLayers", &TerrainData_CUSTOM_GetSupportedLayers),
        BindInternalCall("OrvixEngine.TerrainData::GetDetailLayer", &TerrainData_CUSTOM_GetDetailLayer),
        BindInternalCall("OrvixEngine.TerrainData::Internal_SetDetailLayer",
                         &TerrainData_CUSTOM_Internal_SetDetailLayer),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "treeInstances", TerrainData_Get_Custom_PropTreeInstances,
                            TerrainData_Set_Custom_PropTreeInstances),
        BindInternalCall("OrvixEngine.TerrainData::GetTreeInstance", &TerrainData_CUSTOM_GetTreeInstance),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_CALL_SetTreeInstance",
                         &TerrainData_CUSTOM_INTERNAL_CALL_SetTreeInstance),
        BindInternalCall("OrvixEngine.TerrainData::get_treeInstanceCount",
                         &TerrainData_Get_Custom_PropTreeInstanceCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "treePrototypes", TerrainData_Get_Custom_PropTreePrototypes,
                            TerrainData_Set_Custom_PropTreePrototypes),
        BindInternalCall("OrvixEngine.TerrainData::RemoveTreePrototype", &TerrainData_CUSTOM_RemoveTreePrototype),
        BindInternalCall("OrvixEngine.TerrainData::RecalculateTreePositions",
                         &TerrainData_CUSTOM_RecalculateTreePositions),
        BindInternalCall("OrvixEngine.TerrainData::RemoveDetailPrototype", &TerrainData_CUSTOM_RemoveDetailPrototype),
        BindInternalCall("OrvixEngine.TerrainData::get_alphamapLayers", &TerrainData_Get_Custom_PropAlphamapLayers),
        BindInternalCall("OrvixEngine.TerrainData::GetAlphamaps", &TerrainData_CUSTOM_GetAlphamaps),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "alphamapResolution",
                            TerrainData_Get_Custom_PropAlphamapResolution,
                            TerrainData_Set_Custom_PropAlphamapResolution),
        BindInternalCall("OrvixEngine.TerrainData::get_alphamapWidth", &TerrainData_Get_Custom_PropAlphamapWidth),
        BindInternalCall("OrvixEngine.TerrainData::get_alphamapHeight", &TerrainData_Get_Custom_PropAlphamapHeight),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "baseMapResolution",
                            TerrainData_Get_Custom_PropBaseMapResolution,
                            TerrainData_Set_Custom_PropBaseMapResolution),
        BindInternalCall("OrvixEngine.TerrainData::Internal_SetAlphamaps", &TerrainData_CUSTOM_Internal_SetAlphamaps),
        BindInternalCall("OrvixEngine.TerrainData::RecalculateBasemapIfDirty",
                         &TerrainData_CUSTOM_RecalculateBasemapIfDirty),
        BindInternalCall("OrvixEngine.TerrainData::SetBasemapDirty", &TerrainData_CUSTOM_SetBasemapDirty),
        BindInternalCall("OrvixEngine.TerrainData::GetAlphamapTexture", &TerrainData_CUSTOM_GetAlphamapTexture),
        BindInternalCall("OrvixEngine.TerrainData::get_alphamapTextureCount",
                         &TerrainData_Get_Custom_PropAlphamapTextureCount),
        ORVIX_BIND_PROPERTY("OrvixEngine.TerrainData", "splatPrototypes", TerrainData_Get_Custom_PropSplatPrototypes,
                            TerrainData_Set_Custom_PropSplatPrototypes),
        BindInternalCall("OrvixEngine.TerrainData::AddTree", &TerrainData_CUSTOM_AddTree),
        BindInternalCall("OrvixEngine.TerrainData::INTERNAL_CALL_RemoveTrees",
                         &TerrainData_CUSTOM_INTERNAL_CALL_RemoveTrees),
    };
    // The length is computed from the table, so entries can be added or removed above without
    // touching this call.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
