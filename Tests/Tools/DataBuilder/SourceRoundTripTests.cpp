// What the builder writes from the sources reads back through the player's
// reader with the field values the sources gave: one row per class with a
// transfer function, with the fields it sets and a check of the values read.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Managers/ManagerLoading.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Renderers/MeshFilter.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/SceneRendering/Settings/RenderSettings.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/Input/InputManager.h"
#include "Runtime/Scene/Transform/RectTransform.h"
#include "Runtime/Scene/Managers/TagManager.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileFormat.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/Sources/SourceFields.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"

namespace source_round_trip_tests
{
using namespace data_builder_test_support;
using Orvix::GameObject;

namespace
{
// A row's placement steers three steps that must agree: where WriteRowProject puts the fields,
// which file StoredPlaceOf searches, and how MakeExpected creates and names the object to compare
// with.
enum Placement
{
    kAsManager,     // ProjectSettings.json "managers"
    kAsGameObject,  // the scene's game object "Subject"
    kAsComponent,   // a component of "Subject"
    kAsAsset        // an asset file of a Resources folder
};

// The test uses a row twice: its fields go into a project that is built and read back, and the
// same fields are applied to an object made in memory. The two objects must then serialise to the
// same bytes, and check looks at chosen values of the one read back.
struct RoundTripRow
{
    // Must be a name Object::GetClassIDByName knows, since both the expected object and the search
    // for the stored one start from that ID. The same text is written as "class", or as the key
    // under "managers".
    const char* className;
    Placement placement;
    // Must be a complete JSON object by itself: WriteRowProject pastes the text unchanged into a
    // larger document, and MakeExpected parses it alone.
    const char* fields; // JSON
    // Checks values of the object read back; an empty answer passes.
    std::string (*check)(Object& loaded);
    // What the builder itself sets, done to the expected object too.
    void (*alsoExpected)(Object& expected);
};

// The tolerance is absolute and meant for values near 1. At 1000 neighbouring floats lie about
// 6e-5 apart, so there it amounts to exact equality. A NaN compares false and so fails the check.
bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-6f;
}

// The name is not among the row's fields: WriteRowProject gives the scene's game object the name
// "Subject".
std::string CheckGameObject(Object& loaded)
{
    // The cast checks nothing at run time. It holds because StoredPlaceOf picked the object by the
    // class ID of the row's class name; the other checks rely on the same.
    GameObject& go = static_cast<GameObject&>(loaded);
    if (go.GetLayer() != 5 || go.GetTag() != 3 || go.IsActive() || go.GetName() != std::string("Subject"))
        return "layer, tag, active flag or name";
    return std::string();
}

std::string CheckTransform(Object& loaded)
{
    Transform& t = static_cast<Transform&>(loaded);
    const Vector3f& p = t.GetLocalPosition();
    const Vector3f& s = t.GetLocalScale();
    const Quaternionf& r = t.GetLocalRotation();
    if (!Near(p.x, 1.5f) || !Near(p.y, -2.0f) || !Near(p.z, 3.0f))
        return "position";
    // The row gives the scale as {"x": 2}, so y and z must still hold the 1 of a new transform
    // rather than become 0.
    if (!Near(s.x, 2.0f) || !Near(s.y, 1.0f) || !Near(s.z, 1.0f))
        return "scale: the fields left out of the record keep their values";
    // 0.70710677 is the sine and cosine of 45 degrees, so this is a quarter turn about y. The zero
    // x and z are left to the byte comparison in the test.
    if (!Near(r.y, 0.70710677f) || !Near(r.w, 0.70710677f))
        return "rotation";
    return std::string();
}

// The row mixes both ways to write a vector: the anchor and pivot as number lists, the size as an
// object with named x and y.
std::string CheckRectTransform(Object& loaded)
{
    UI::RectTransform& t = static_cast<UI::RectTransform&>(loaded);
    if (!Near(t.GetAnchorMin().x, 0.25f) || !Near(t.GetAnchorMin().y, 0.5f) || !Near(t.GetSizeDelta().x, 100.0f) ||
        !Near(t.GetSizeDelta().y, 50.0f) || !Near(t.GetPivot().x, 0.0f) || !Near(t.GetPivot().y, 1.0f))
        return "anchors, size or pivot";
    return std::string();
}

std::string CheckPlayerSettings(Object& loaded)
{
    PlayerSettings& p = static_cast<PlayerSettings&>(loaded);
    if (p.companyName != EngineString("Acme") || p.defaultScreenWidth != 640 || !p.runInBackground)
        return "company, width or run in background";
    if (!Near(p.cursorHotspot.x, 3.0f) || !Near(p.cursorHotspot.y, 4.0f))
        return "cursor hot spot";
    // The source names just "16:9" and sets it to false. That flag must be cleared while 4:3,
    // which the source does not mention, stays set.
    if (p.m_SupportedAspectRatios.flags[AspectRatios::k16by9] || !p.m_SupportedAspectRatios.flags[AspectRatios::k4by3])
        return "aspect ratios: one set, the others kept";
    // The row does not set this field, so the value must come from the settings object's own
    // defaults.
    if (p.bundleIdentifier != EngineString("com.Company.ProductName"))
        return "a field left out keeps its default";
    return std::string();
}

std::string CheckInputManager(Object& loaded)
{
    InputManager& input = static_cast<InputManager&>(loaded);
    // The row lists one axis. A size other than 1 would mean the element was added to the default
    // axes, or lost. The check also has to come before the element is taken below.
    if (input.GetAxes().size() != 1)
        return "the list replaces the default axes";
    const InputAxis& axis = input.GetAxes()[0];
    // The source names the button as the text "space" but the field holds a number, so the check
    // asks just that the name turned into something other than 0.
    if (axis.m_Name != EngineString("Fire") || axis.m_PositiveButton == 0 || !Near(axis.m_Gravity, 1000.0f))
        return "name, button or gravity";
    // An element of a list has no earlier value to keep, unlike a field of the object itself: what
    // the source omits is zero or empty here.
    if (axis.m_Dead != 0.0f || axis.m_DescriptiveName != EngineString())
        return "fields left out of a list element are zero";
    return std::string();
}

std::string CheckTagManager(Object& loaded)
{
    TagManager& tags = static_cast<TagManager&>(loaded);
    // StringToTag is taken to answer -1 for a name it does not know, so both tags of the list must
    // have been registered under their names.
    if (tags.StringToTag("Enemy") == -1 || tags.StringToTag("Pickup") == -1)
        return "tags";
    if (tags.GetSortingLayerUniqueIDFromName("Front") != 7)
        return "sorting layer";
    return std::string();
}

// The row's keys are the serialised names, which may contain a space, as in "Fixed Timestep", and
// need not resemble the getter.
std::string CheckTimeManager(Object& loaded)
{
    TimeManager& time = static_cast<TimeManager&>(loaded);
    if (!Near(time.GetFixedDeltaTime(), 0.01f) || !Near(time.GetTimeScale(), 0.5f))
        return "fixed step or time scale";
    return std::string();
}

std::string CheckBuildSettings(Object& loaded)
{
    BuildSettings& build = static_cast<BuildSettings&>(loaded);
    // The row turns the first two switches off. Dynamic batching is left out of it and must still
    // be on, which shows that the other switches keep their defaults.
    if (build.hasShadows || build.isDebugBuild || !build.enableDynamicBatching)
        return "switches";
    // Neither value is in the row. The level count follows from the one scene in
    // ProjectSettings.json, and the version is put in by the builder.
    if (build.GetLevelCount() != 1 || build.m_Version != EngineString(kExpectedEngineVersion))
        return "what the builder sets";
    return std::string();
}

// Without this the byte comparison would fail on the level list and the version, which the build
// fills in and the row does not give. It also runs on the object made from empty fields, so those
// two values cannot be what sets that object apart from the expected one.
void SetBuilderFieldsOfBuildSettings(Object& expected)
{
    BuildSettings& build = static_cast<BuildSettings&>(expected);
    // The list is emptied first so that it holds exactly the one level. The stored path differs
    // from the source path: "Scenes/Main.scene.json" becomes "Assets/Scenes/Main.scene".
    build.levels.clear();
    build.levels.push_back(EngineString("Assets/Scenes/Main.scene"));
    build.m_Version = kExpectedEngineVersion;
}

std::string CheckRuntimeInitialize(Object& loaded)
{
    RuntimeInitializeOnLoadManager& manager = static_cast<RuntimeInitializeOnLoadManager&>(loaded);
    // The size is tested before the element is read, so an empty list gives a failed check instead
    // of a read past its end. The class records below follow the same order.
    if (manager.m_AssemblyNames.size() != 1 || manager.m_AssemblyNames[0] != EngineString("Game.dll"))
        return "assembly names";
    if (manager.m_ClassInfos.size() != 1 || manager.m_ClassInfos[0].m_ClassName != EngineString("Boot") ||
        manager.m_ClassInfos[0].m_NumOfMethods != 1)
        return "class records";
    return std::string();
}

std::string CheckAssetBundle(Object& loaded)
{
    AssetBundle& bundle = static_cast<AssetBundle&>(loaded);
    // The two names are separate: "extra" is a field of the row, while "Bundle" is the object name
    // that WriteRowProject writes beside the fields.
    if (bundle.m_AssetBundleName != EngineString("extra") || bundle.m_Dependencies.size() != 1 ||
        !bundle.m_IsStreamedSceneAssetBundle || bundle.GetName() != std::string("Bundle"))
        return "name, dependencies or scene flag";
    return std::string();
}

std::string CheckLight(Object& loaded)
{
    Light& light = static_cast<Light&>(loaded);
    // The row's m_Type of 1 must read back as the directional type. Green is the channel checked,
    // as its 0.5 differs from both red and blue.
    if (light.GetType() != kLightTypeDirectional || !Near(light.GetColor().g, 0.5f) || !Near(light.GetIntensity(), 2.0f))
        return "type, colour or intensity";
    // Both values sit one level down in the source, in "m_Shadows" and "m_CullingMask". The mask
    // 48 is 32 + 16, that is bits 4 and 5.
    if (light.GetShadows() != 2 || light.GetCullingMask() != 48u)
        return "shadows or culling mask";
    return std::string();
}

std::string CheckMaterial(Object& loaded)
{
    Orvix::Material& material = static_cast<Orvix::Material&>(loaded);
    const OrvixPropertySheet& saved = material.GetSavedProperties();
    // Saved properties are keyed by the number a name is interned to, so the names are turned into
    // keys before the maps are searched.
    const int color = FastPropertyName::Intern("_Color");
    const int mainTex = FastPropertyName::Intern("_MainTex");
    if (material.GetCustomRenderQueue() != 2450 || material.GetName() != std::string("Bundle"))
        return "queue or name";
    // The key is counted before at() is called, so a missing colour is reported as a failed check.
    // The values 1, 0.5 and 0.25 are exact in binary and need no tolerance.
    if (saved.m_Colors.size() != 1 || saved.m_Colors.count(color) == 0 || saved.m_Colors.at(color) != ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f))
        return "saved colour";
    // The row writes this key as ["_MainTex"] and the colour's key as {"name": "_Color"}, so both
    // spellings of a property name are covered.
    if (saved.m_TexEnvs.count(mainTex) == 0 || saved.m_TexEnvs.at(mainTex).m_Offset != Vector2f(0.5f, 0.0f))
        return "texture offset";
    // The lines above look at the stored map. This one asks the material itself, so it fails if
    // the saved colour was read but did not reach the values the material works with.
    if (material.GetColor(color) != ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f))
        return "the loaded material's runtime colour";
    return std::string();
}

std::string CheckMeshRenderer(Object& loaded)
{
    MeshRenderer& renderer = static_cast<MeshRenderer&>(loaded);
    // The row sets the three values, and the test separately requires that they make the object
    // differ from one with no fields set.
    if (renderer.GetEnabled() || renderer.GetSortingOrder() != 3 || renderer.GetCastShadows() != 0)
        return "enabled flag, sorting order or shadows";
    return std::string();
}

// A new row needs at least one field that differs from the class's default, or the test reports
// that the row sets nothing. Its fields cannot hold references, as MakeExpected resolves none.
const RoundTripRow kRoundTripRows[] = {
    {"GameObject", kAsGameObject, R"({"m_Layer": 5, "m_Tag": 3, "m_IsActive": false})", CheckGameObject, nullptr},
    {"Transform", kAsComponent,
     R"({"m_LocalPosition": [1.5, -2, 3], "m_LocalRotation": [0, 0.70710677, 0, 0.70710677], "m_LocalScale": {"x": 2}})",
     CheckTransform, nullptr},
    {"RectTransform", kAsComponent, R"({"m_AnchorMin": [0.25, 0.5], "m_SizeDelta": {"x": 100, "y": 50}, "m_Pivot": [0, 1]})",
     CheckRectTransform, nullptr},
    {"PlayerSettings", kAsManager,
     R"({"companyName": "Acme", "defaultScreenWidth": 640, "runInBackground": true, "cursorHotspot": [3, 4],
         "m_SupportedAspectRatios": {"16:9": false}})",
     CheckPlayerSettings, nullptr},
    {"InputManager", kAsManager, R"({"m_Axes": [{"m_Name": "Fire", "positiveButton": "space", "gravity": 1000}]})",
     CheckInputManager, nullptr},
    {"TagManager", kAsManager, R"({"tags": ["Enemy", "Pickup"], "m_SortingLayers": [{"name": "Front", "uniqueID": 7}]})",
     CheckTagManager, nullptr},
    {"TimeManager", kAsManager, R"({"Fixed Timestep": 0.01, "m_TimeScale": 0.5})", CheckTimeManager, nullptr},
    {"BuildSettings", kAsManager, R"({"hasShadows": false, "isDebugBuild": false})", CheckBuildSettings,
     SetBuilderFieldsOfBuildSettings},
    {"RuntimeInitializeOnLoadManager", kAsManager,
     R"({"m_AssemblyNames": ["Game.dll"], "m_ClassInfos": [{"m_ClassName": "Boot", "m_NumOfMethods": 1}]})",
     CheckRuntimeInitialize, nullptr},
    {"AssetBundle", kAsAsset, R"({"m_AssetBundleName": "extra", "m_Dependencies": ["base"], "m_IsStreamedSceneAssetBundle": true})",
     CheckAssetBundle, nullptr},
    {"Light", kAsComponent,
     R"({"m_Type": 1, "m_Color": [1, 0.5, 0.25, 1], "m_Intensity": 2, "m_Shadows": {"m_Type": 2}, "m_CullingMask": {"m_Bits": 48}})",
     CheckLight, nullptr},
    {"Material", kAsAsset,
     R"({"m_CustomRenderQueue": 2450, "m_SavedProperties": {"m_Colors": [[{"name": "_Color"}, [1, 0.5, 0.25, 1]]],
         "m_TexEnvs": [[["_MainTex"], {"m_Offset": [0.5, 0]}]]}})",
     CheckMaterial, nullptr},
    {"MeshRenderer", kAsComponent, R"({"m_Enabled": false, "m_SortingOrder": 3, "m_CastShadows": 0})", CheckMeshRenderer,
     nullptr},
};

// MakeExpected has no project whose assets or scene objects could be looked up, so a reference in
// a row is answered with a problem text instead of an object.
class NoReferences : public SourceReferenceResolver
{
public:
    bool Resolve(const SourceValue&, int, Object*&, std::string& problem) override
    {
        problem = "no references here";
        return false;
    }
};

// Serialises the object so that two objects can be compared over all the fields they write. A
// failed write gives an empty result. If that happened to both the expected and the fresh object,
// they would be equal and the test's inequality check would fail, so the failure does not pass
// unnoticed.
Bytes ValuesOf(Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!WriteObjectToVector(object, bytes, kPerformCopyThroughMemory))
        return Bytes();
    // The buffer comes from temporary memory and ends with this function, so the bytes are copied
    // out.
    return Bytes(bytes.begin(), bytes.end());
}

// The project of one row.
void WriteRowProject(SourceProject& project, const RoundTripRow& row)
{
    const std::string fields = row.fields;
    // The text is left without its last brace so that a managers block can still be added. For
    // TimeManager the end becomes , "managers": {"TimeManager": {...}} and the brace added in the
    // Write call closes the whole.
    std::string settings = R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"])";
    if (row.placement == kAsManager)
        settings += R"(, "managers": {")" + std::string(row.className) + "\": " + fields + "}";
    project.Write("ProjectSettings.json", settings + "}");
    // Also left open: the game object's brace is closed by the "}]}" below, together with the list
    // and the scene. "Subject" is written for all rows, so the level is never without a game
    // object.
    std::string subject = R"({"name": "Subject")";
    if (row.placement == kAsGameObject)
        subject += R"(, "fields": )" + fields;
    if (row.placement == kAsComponent)
        subject += R"(, "components": [{"class": ")" + std::string(row.className) + R"(", "fields": )" + fields + "}]";
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [)" + subject + "}]}");
    // The Resources folder gets an asset in either case: the row's object when it is placed there,
    // otherwise a plain AssetBundle that no check looks at.
    project.Write("Resources/Bundle.asset.json",
                  row.placement == kAsAsset ? R"({"objects": [{"class": ")" + std::string(row.className) +
                                                  R"(", "name": "Bundle", "fields": )" + fields + "}]}"
                                            : R"({"objects": [{"class": "AssetBundle"}]})");
}

// The stored object of the row: (file, path ID).
std::pair<const char*, int64_t> StoredPlaceOf(DataView& view, const RoundTripRow& row)
{
    // Takes the first object whose class ID is exactly that of the row. The project holds one
    // "Subject" with at most one listed component, which keeps the match clear. Managers are
    // looked for in "mainData" along with the scene's objects.
    const int classID = Object::GetClassIDByName(row.className);
    const char* file = row.placement == kAsAsset ? "resources.assets" : "mainData";
    for (const std::pair<int64_t, int>& entry : view.List(file))
        if (entry.second == classID)
            return std::make_pair(file, entry.first);
    // Path ID 0 stands for "not found"; the test asserts on it before it reads anything.
    return std::make_pair(file, int64_t(0));
}

// An object of the class made from code, with the row's fields set.
Object* MakeExpected(const RoundTripRow& row, std::string& problem)
{
    const int classID = Object::GetClassIDByName(row.className);
    Object* object = nullptr;
    // Managers have their own creation function. Other classes are created by ID and then reset
    // and awakened, so that fields the row leaves out hold a new object's defaults.
    if (row.placement == kAsManager)
        object = CreateManagerFromCode(classID);
    else
    {
        object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (object != nullptr)
            ResetAndAwakeNewObject(*object);
    }
    if (object == nullptr)
        return nullptr;
    // The names must match those WriteRowProject writes, since a name is part of the bytes
    // compared. Managers and components get an empty one.
    object->SetName(row.placement == kAsAsset ? "Bundle" : (row.placement == kAsGameObject ? "Subject" : ""));
    SourceValue fields = SourceValue::parse(row.fields);
    // A game object from a source that does not mention the flag is expected to be active, so the
    // flag is added here. The table's row says false and is left alone; the version with "{}"
    // fields gets true.
    if (row.placement == kAsGameObject && fields.find("m_IsActive") == fields.end())
        fields["m_IsActive"] = true;
    NoReferences none;
    // The object is returned even when a field was refused, so the caller can still destroy it.
    // The failure is told through problem, which the test expects to be empty.
    if (!ApplySourceFields(*object, fields, none, problem))
        return object;
    if (row.alsoExpected != nullptr)
        row.alsoExpected(*object);
    return object;
}

TEST(SourceRoundTrip, EveryClassReadsBackWithTheFieldsTheSourcesGave)
{
    EnsureBuilderReady();
    // An ASSERT that fails ends the test and skips the remaining rows, while a failed EXPECT lets
    // the loop go on. The asserts therefore guard what the following lines depend on: a finished
    // build, an object, a path ID.
    for (const RoundTripRow& row : kRoundTripRows)
    {
        SourceProject project;
        WriteRowProject(project, row);
        EngineString error;
        ASSERT_TRUE(project.Build(error)) << row.className << ": " << error.c_str();

        std::string problem;
        Object* expected = MakeExpected(row, problem);
        ASSERT_NE(nullptr, expected) << row.className;
        EXPECT_TRUE(problem.empty()) << row.className << ": " << problem;
        // The bytes are kept instead of the object, so the expected object can be destroyed before
        // the stored one is loaded.
        const Bytes expectedValues = ValuesOf(*expected);
        // The same class with no fields from the row. check can be null as MakeExpected does not
        // call it, but alsoExpected is passed on, so a difference between the two comes from the
        // row's fields alone.
        Object* fresh = MakeExpected(RoundTripRow{row.className, row.placement, "{}", nullptr, row.alsoExpected}, problem);
        ASSERT_NE(nullptr, fresh);
        EXPECT_NE(ValuesOf(*fresh), expectedValues) << row.className << ": the row sets something";
        DestroySingleObject(fresh);
        DestroySingleObject(expected);

        DataView view(project.Data());
        const std::pair<const char*, int64_t> place = StoredPlaceOf(view, row);
        ASSERT_NE(0, place.second) << row.className << " is not stored";
        Object* loaded = view.Read(place.first, place.second);
        ASSERT_NE(nullptr, loaded) << row.className;
        // Comparing with an empty string makes a failure print the check's own words, such as
        // "scale: ...".
        EXPECT_EQ(std::string(), row.check(*loaded)) << row.className;
        // Covers the fields no check names: a value lost or changed in the build or the load shows
        // up here even when the check passes.
        EXPECT_EQ(expectedValues, ValuesOf(*loaded)) << row.className << ": every field as the sources set it";
    }
}

// A prefab's mesh filter and mesh renderer name a mesh and a material of
// asset files; the level's renderer reads back with that material.
TEST(SourceRoundTrip, AMeshRendererOfAPrefabReferencesItsMaterialAndMesh)
{
    EnsureBuilderReady();
    SourceProject project;
    // There is no "resourceFolders" here, so the material and mesh get into the build through the
    // prefab's references, and the prefab through the scene.
    project.Write("ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"]})");
    project.Write("Materials/Tile.asset.json", R"({"objects": [{"class": "Material", "name": "Tile",
        "fields": {"m_SavedProperties": {"m_Colors": [[["_Color"], [0, 0.5, 1, 1]]]}}}]})");
    project.Write("Meshes/Board.asset.json", R"({"objects": [{"class": "Mesh", "name": "Board"}]})");
    project.Write("Prefabs/Tile.prefab.json", R"({"root": {"name": "Tile", "components": [{"class": "Transform"},
        {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Meshes/Board.asset.json"}}},
        {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Materials/Tile.asset.json"}], "m_SortingOrder": 2}}]}})");
    // The scene renames its copy to "Tile 0". The material is also called "Tile", but it is found
    // by its asset path and not by name.
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"prefab": "Prefabs/Tile.prefab.json", "name": "Tile 0"}]})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    MeshRenderer* renderer = nullptr;
    MeshFilter* filter = nullptr;
    // Both components are looked up by class in the level. The scene has one copy of the prefab,
    // so at most one of each turns up; a missing one leaves its pointer null for the asserts
    // below.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
    {
        if (entry.second == ClassID_MeshRenderer)
            renderer = ObjectCast<MeshRenderer>(view.Read("mainData", entry.first));
        if (entry.second == ClassID_MeshFilter)
            filter = ObjectCast<MeshFilter>(view.Read("mainData", entry.first));
    }
    ASSERT_NE(nullptr, renderer);
    ASSERT_NE(nullptr, filter);
    EXPECT_EQ(2, renderer->GetSortingOrder());
    ASSERT_EQ(1, renderer->GetMaterialCount());
    // The renderer holds a reference and not the object. Dereferencing it must lead to the
    // material of the asset file, which its name and saved colour then confirm.
    Orvix::Material* material = renderer->GetMaterial(0).Dereference();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Tile", material->GetName());
    EXPECT_EQ(ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f), material->GetSavedProperties().m_Colors.at(FastPropertyName::Intern("_Color")));
    Mesh* mesh = filter->GetMeshPPtr().Dereference();
    ASSERT_NE(nullptr, mesh);
    EXPECT_STREQ("Board", mesh->GetName());
}
}
}

namespace source_round_trip_tests
{
// A colour stored packed in one word (a text mesh's, a line's) takes four
// numbers from 0 to 1 like any other colour, or the packed word itself.
TEST(SourceRoundTrip, APackedColourTakesFourNumbersOrItsWord)
{
    EnsureBuilderReady();
    SourceProject project;
    project.Write("ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"]})");
    // The length of the list decides how it is read: four numbers are channels from 0 to 1, a
    // single number is the packed word.
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [
        {"name": "Numbers", "components": [{"class": "TextMesh", "fields": {"m_Color": [1, 0.5, 0, 0.25]}}]},
        {"name": "Word", "components": [{"class": "TextMesh", "fields": {"m_Color": [4278255615]}}]}]})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    std::vector<ColorRGBA32> colours;
    // Collected in stored order; the indices below rely on "Numbers" being stored before "Word",
    // as in the scene.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
    {
        if (entry.second == ClassID_TextMesh)
            colours.push_back(ObjectCast<TextRenderingPrivate::TextMesh>(view.Read("mainData", entry.first))->GetColor());
    }
    ASSERT_EQ(2u, colours.size());
    EXPECT_EQ(255, colours[0].r);
    // Channels are scaled to 255 and rounded to the nearest: 0.5 gives 127.5 and so 128, and the
    // alpha of 0.25 gives 63.75 and so 64. Cutting off the fraction would give 127 and 63.
    EXPECT_EQ(128, colours[0].g);
    EXPECT_EQ(0, colours[0].b);
    EXPECT_EQ(64, colours[0].a);
    // 4278255615 is 0xFF00FFFF: from the low byte up, red 255, green 255, blue 0, alpha 255. It is
    // larger than a signed 32-bit number can hold, hence the unsigned literal.
    EXPECT_EQ(4278255615u, colours[1].GetUInt32()) << "red in the low byte";
}

// A scene's "renderSettings" gives its level's render settings, after the
// level's game objects; references name the level's light and an asset.
TEST(SourceRoundTrip, ASceneGivesItsLevelsRenderSettings)
{
    EnsureBuilderReady();
    SourceProject project;
    project.Write("ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"]})");
    project.Write("Materials/Sky.asset.json", R"({"objects": [{"class": "Material", "name": "Sky"}]})");
    // The light's "id" is a label within the scene, and {"ref": "sun"} in the render settings
    // points to it. The skybox uses the other form, an asset path.
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [{"name": "Sun", "components": [{"class": "Transform"},
        {"class": "Light", "id": "sun", "fields": {"m_Type": 1}}]}],
        "renderSettings": {"m_Fog": true, "m_FogMode": 1, "m_LinearFogEnd": 110, "m_AmbientMode": 3,
        "m_AmbientSkyColor": [0.2, 0.4, 0.6, 1], "m_Sun": {"ref": "sun"},
        "m_SkyboxMaterial": {"asset": "Materials/Sky.asset.json"}}})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    const std::vector<std::pair<int64_t, int> > stored = view.List("mainData");
    // back() on an empty vector is undefined, so an empty level has to stop the test here.
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(ClassID_RenderSettings, stored.back().second) << "after the level's game objects";
    RenderSettings* settings = ObjectCast<RenderSettings>(view.Read("mainData", stored.back().first));
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(settings->m_Fog);
    // The source gives the modes as plain numbers: fog mode 1 must read back as linear, and
    // ambient mode 3 below as flat.
    EXPECT_EQ(kFogLinear, settings->m_FogMode);
    EXPECT_EQ(110.0f, settings->m_LinearFogEnd);
    EXPECT_EQ(kAmbientFlat, settings->m_AmbientMode);
    EXPECT_EQ(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), settings->m_AmbientSkyColor);
    EXPECT_FLOAT_EQ(0.5f, settings->m_HaloStrength) << "fields left out keep their defaults";
    // The settings give the sun as an instance ID, so it is turned into a pointer first. A null
    // answer would mean that the reference to "sun" was not resolved to the loaded light.
    Light* sun = DereferenceInstanceIDAs<Light>(settings->GetSunInstanceID(), kDereferenceMainThread);
    ASSERT_NE(nullptr, sun);
    EXPECT_EQ(kLightTypeDirectional, sun->GetType());
    Object* sky = settings->GetSkyboxMaterial();
    ASSERT_NE(nullptr, sky);
    EXPECT_STREQ("Sky", sky->GetName());
}
}
