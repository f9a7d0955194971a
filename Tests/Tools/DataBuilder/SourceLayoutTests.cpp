// Where the builder puts what: levels and their preload files, assets in the
// first level that uses them, the Resources folders with their container,
// the default resources at the built-in table's local IDs, in the documented
// order of path IDs. A component and an asset class that hold references
// stand in for the ones not built yet (they register under the IDs of
// MeshFilter and Material before the engine starts, so these tests need a
// process of their own, as ctest runs them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Loading/ResourceManager.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/StandInComponents.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace source_layout_tests
{
using namespace data_builder_test_support;
using Orvix::GameObject;

namespace
{
// Both link classes share these fields, so one set of JSON keys ("target", "other", "number")
// works for a component and an asset alike. The pointers are typed to Object because the tests aim
// them at game objects, components and assets.
struct LinkFields
{
    PPtr<Object> target;
    PPtr<Object> other;
    int32_t number = 0;

    template<class T>
    void TransferFields(T& t)
    {
        // These strings are the keys that the project sources use under "fields" and "overrides".
        // Renaming one here without changing the JSON below would break the match.
        t.Transfer(target, "target");
        t.Transfer(other, "other");
        t.Transfer(number, "number");
    }
};

class LinkComponent : public Orvix::Component
{
public:
    explicit LinkComponent(MemLabelIdentifier label) : Orvix::Component(label) {}
    // Must return the ID that RegisterLinkComponent registers, since the sources ask for
    // "MeshFilter" and the tests look for that class ID in the stored files.
    int GetClassIDVirtual() const override { return ClassID_MeshFilter; }
    // The macro supplies the in-class declaration that the Transfer template below defines.
    DECLARE_OBJECT_SERIALIZE()
    LinkFields fields;
};

template<class T>
void LinkComponent::Transfer(T& t)
{
    // The base part goes through first, then the link fields. The same function describes the
    // layout for writing and for reading, so the order has to stay the same for both.
    Orvix::Component::Transfer(t);
    fields.TransferFields(t);
}
IMPLEMENT_OBJECT_SERIALIZE(LinkComponent)

// A material, since the builder reads objects of Material's class ID as one;
// only the link fields are stored.
class LinkAsset : public Orvix::Material
{
public:
    explicit LinkAsset(MemLabelIdentifier label) : Orvix::Material(label) {}
    DECLARE_OBJECT_SERIALIZE()
    LinkFields fields;
};

template<class T>
void LinkAsset::Transfer(T& t)
{
    // Goes straight to NamedObject and passes over Material's own Transfer, so no shader or
    // property data enters the file. The name is still stored, which the GetName checks rely on.
    NamedObject::Transfer(t);
    fields.TransferFields(t);
}
IMPLEMENT_OBJECT_SERIALIZE(LinkAsset)

Object* LinkComponentFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LinkComponent>(label);
}
Object* LinkAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LinkAsset>(label);
}
// Runs as the engine's registration callback for MeshFilter, installed by RegisterLinkClasses, not
// as a direct call from a test.
void RegisterLinkComponent()
{
    // The base class needs its record before a class that names it as parent. It may already have
    // one, depending on the order in which the engine registers classes, hence the check.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_MeshFilter, ClassID_Component, "MeshFilter", sizeof(LinkComponent),
                          LinkComponentFactory, false, false);
}
void RegisterLinkAsset()
{
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    // The parent is NamedObject, matching what LinkAsset::Transfer stores, although the C++ class
    // derives from Material.
    Object::RegisterClass(ClassID_Material, ClassID_NamedObject, "Material", sizeof(LinkAsset), LinkAssetFactory,
                          false, false);
}

// False when the engine's classes were registered before the link classes could be.
bool RegisterLinkClasses()
{
    // The overrides are installed once per process. Later calls skip to the probe, which gives
    // them the same kind of answer without registering anything twice.
    static bool overridden = false;
    if (!overridden)
    {
        OverrideRegisterClassFunction(ClassID_MeshFilter, &RegisterLinkComponent);
        OverrideRegisterClassFunction(ClassID_Material, &RegisterLinkAsset);
        overridden = true;
    }
    // Has to follow the two overrides: this starts the engine, and once its classes are registered
    // the link classes can no longer take their place.
    EnsureBuilderReady();
    // Creating an object by ID shows which factory won. If the engine's own MeshFilter was
    // registered first, the cast gives null and the caller skips its test. A failed creation also
    // ends as false, since dynamic_cast of null is null. MeshFilter stands for both classes here,
    // as both overrides are installed together.
    Object* probe = Object::CreateByClassID(ClassID_MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    const bool registered = dynamic_cast<LinkComponent*>(probe) != nullptr;
    // The result is taken before this point because the cast needs a live object. The probe is
    // removed so that it doesn't linger among the objects the tests load.
    if (probe != nullptr)
        DestroySingleObject(probe);
    return registered;
}

// Three levels, assets shared between them, a Resources folder and a default resource.
const char* const kLayoutProject[][2] = {
    {"ProjectSettings.json", R"({
        "levels": ["Scenes/First.scene.json", "Scenes/Second.scene.json", "Scenes/Third.scene.json"],
        "resourceFolders": ["Resources"],
        "managers": {"PlayerSettings": {"preloadedAssets": [{"asset": "Shared/ForFirst.asset.json"}]}}})"},
    {"Scenes/First.scene.json", R"({"gameObjects": [
        {"name": "Holder", "components": [{"class": "MeshFilter", "fields": {"target": {"asset": "Shared/Deep.asset.json"}}}]}]})"},
    {"Scenes/Second.scene.json", R"({"gameObjects": [
        {"name": "Holder2", "id": "holder", "components": [{"class": "Transform"}, {"class": "MeshFilter", "id": "link",
         "fields": {"target": {"asset": "Prefabs/Piece.prefab.json"}, "other": {"ref": "holder"}}}]},
        {"name": "Back", "components": [{"class": "MeshFilter", "fields": {"target": {"asset": "Shared/Deep.asset.json"},
         "other": {"ref": "link"}}}]}]})"},
    {"Scenes/Third.scene.json", R"({"gameObjects": []})"},
    {"Shared/Deep.asset.json", R"({"objects": [{"class": "Material", "name": "Deep"}]})"},
    {"Shared/ForFirst.asset.json",
     R"({"objects": [{"class": "Material", "name": "ForFirst", "fields": {"target": {"asset": "Shared/Deep.asset.json"}}}]})"},
    {"Shared/ForSecond.asset.json", R"({"objects": [{"class": "Material", "id": "main", "name": "Main"},
        {"class": "Material", "id": "extra", "name": "Extra", "fields": {"target": {"ref": "main"}}}]})"},
    {"Shared/OnlyResources.asset.json", R"({"objects": [{"class": "Material", "name": "OnlyResources"}]})"},
    {"Shared/Unused.asset.json", R"({"objects": [{"class": "Material", "name": "Unused"}]})"},
    {"Prefabs/Piece.prefab.json", R"({"root": {"name": "Piece", "components": [{"class": "Transform"},
        {"class": "MeshFilter", "fields": {"target": {"asset": "Shared/ForSecond.asset.json", "ref": "extra"}}}]}})"},
    {"Resources/Config.asset.json",
     R"({"objects": [{"class": "Material", "name": "Config", "fields": {"target": {"asset": "Shared/ForSecond.asset.json"}}}]})"},
    {"Resources/UI/Button.prefab.json", R"({"root": {"name": "Button", "components": [{"class": "Transform"},
        {"class": "MeshFilter", "fields": {"target": {"asset": "Shared/OnlyResources.asset.json"}}}]}})"},
    {"Resources/readme.txt", "not a source"},
    {"DefaultResources/Sprites.asset.json",
     R"({"objects": [{"class": "Material", "name": "Sprites-Default", "builtin": "Sprites-Default.mat"}]})"},
};

// Each row is a path inside the project and the text to write there. The fixture and the
// same-bytes test both call this, so their two projects start from equal sources.
void WriteLayoutProject(SourceProject& project)
{
    for (const auto& file : kLayoutProject)
        project.Write(file[0], file[1]);
}

// A file name and a path ID, the stable identity of a stored object. Instance IDs are given out at
// load time, so the tests turn them into a Place before comparing. The pair's ordering also lets
// it serve as a map key.
typedef std::pair<std::string, int64_t> Place;

class SourceLayoutTest : public ::testing::Test
{
protected:
    // Every case writes and builds its own project, so a test may change the sources or the output
    // without affecting the others. A skip or a failed ASSERT in here keeps the test body from
    // running.
    void SetUp() override
    {
        if (!RegisterLinkClasses())
            GTEST_SKIP() << "needs a process of its own (ctest runs each case so)";
        WriteLayoutProject(m_Project);
        EngineString error;
        ASSERT_TRUE(m_Project.Build(error, DataBuilderOptions(), &m_Report)) << error.c_str();
    }

    // (class ID) of each stored object in file order, checking dense path IDs from 1.
    std::vector<int> ClassesOf(DataView& view, const char* file)
    {
        std::vector<int> classes;
        int64_t expectedPathID = 1;
        for (const std::pair<int64_t, int>& entry : view.List(file))
        {
            // An EXPECT, as ASSERT macros can't be used in a function that returns a value. With
            // path IDs 1, 2, 4 the third entry fails as 3 against 4, and the class list is still
            // returned for comparison.
            EXPECT_EQ(expectedPathID++, entry.first) << file;
            classes.push_back(entry.second);
        }
        return classes;
    }

    SourceProject m_Project;
    // Filled by the build in SetUp: the files written, in order and with their sizes, and the
    // number of sources read.
    DataBuilderReport m_Report;
};

TEST_F(SourceLayoutTest, EachLevelHasItsFileAndPreloadFileAndAssetsLieWhereFirstUsed)
{
    std::vector<std::string> names;
    for (const DataBuilderWrittenFile& file : m_Report.files)
        names.push_back(file.name.c_str());
    // The first level lies in mainData, so the numbers are shifted: level k, counted from 0, has
    // its preload file in sharedassets<k>.assets, but its objects in level<k-1> when k is above 0.
    // Three levels thus end at level1 and sharedassets2.assets.
    const std::vector<std::string> expectedNames = {"mainData", "sharedassets0.assets", "level0", "sharedassets1.assets",
                                                    "level1", "sharedassets2.assets", "resources.assets",
                                                    "orvix default resources"};
    EXPECT_EQ(expectedNames, names);

    DataView view(m_Project.Data());
    // By source path: Shared/Deep, Shared/ForFirst (the managers' use counts as the first level's).
    EXPECT_EQ(std::vector<int>({ClassID_PreloadData, ClassID_Material, ClassID_Material}),
              ClassesOf(view, "sharedassets0.assets"));
    // Path ID 1 belongs to the PreloadData, so assets start at 2. Deep is used by the first and
    // second levels and is stored once, with the first.
    EXPECT_STREQ("Deep", view.Read("sharedassets0.assets", 2)->GetName());
    EXPECT_STREQ("ForFirst", view.Read("sharedassets0.assets", 3)->GetName());
    // The prefab used as an asset, in its own order.
    EXPECT_EQ(std::vector<int>({ClassID_PreloadData, ClassID_GameObject, ClassID_Transform, ClassID_MeshFilter}),
              ClassesOf(view, "sharedassets1.assets"));
    // The third level uses no assets, yet its file is still written with the PreloadData object in
    // it.
    EXPECT_EQ(std::vector<int>({ClassID_PreloadData}), ClassesOf(view, "sharedassets2.assets"));
    // Game objects, each followed by its components, in source order.
    EXPECT_EQ(std::vector<int>({ClassID_GameObject, ClassID_Transform, ClassID_MeshFilter, ClassID_GameObject,
                                ClassID_Transform, ClassID_MeshFilter}),
              ClassesOf(view, "level0"));
    // The third scene has no game objects, so its level file exists but holds no objects.
    EXPECT_TRUE(view.List("level1").empty());
    // The Resources folder and everything it uses (it claims Shared/ForSecond
    // before the second level does), by source path; Unused is not built.
    EXPECT_EQ(std::vector<int>({ClassID_Material, ClassID_GameObject, ClassID_Transform, ClassID_MeshFilter,
                                ClassID_Material, ClassID_Material, ClassID_Material}),
              ClassesOf(view, "resources.assets"));
    // The IDs follow from the class list above: Config is 1, the Button prefab takes 2 to 4, Main
    // and Extra from Shared/ForSecond are 5 and 6, and OnlyResources is 7.
    EXPECT_STREQ("Config", view.Read("resources.assets", 1)->GetName());
    EXPECT_STREQ("Main", view.Read("resources.assets", 5)->GetName());
    EXPECT_STREQ("OnlyResources", view.Read("resources.assets", 7)->GetName());
}

TEST_F(SourceLayoutTest, ReferencesReadBackAcrossFiles)
{
    DataView view(m_Project.Data());
    // Holder2 is game object 1, its Transform 2 and its link component 3.
    LinkComponent* holder = dynamic_cast<LinkComponent*>(view.Read("level0", 3));
    ASSERT_NE(nullptr, holder);
    // The prefab was referenced by file alone, which leads to its root. The first 1 is the
    // PreloadData ahead of it, the second the root's place in the prefab.
    EXPECT_EQ(Place("sharedassets1.assets", 1 + 1), view.IdentityOf(holder->fields.target.GetInstanceID()))
        << "the prefab's root game object";
    EXPECT_EQ(Place("level0", 1), view.IdentityOf(holder->fields.other.GetInstanceID()));
    // Back lists no Transform in the source but is given one, so its objects are 4, 5 and 6 and
    // the link component is the last of them.
    LinkComponent* back = dynamic_cast<LinkComponent*>(view.Read("level0", 6));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(Place("sharedassets0.assets", 2), view.IdentityOf(back->fields.target.GetInstanceID()));
    // The "link" reference names a component, not a game object, and it crosses from one game
    // object of the scene to another.
    EXPECT_EQ(Place("level0", 3), view.IdentityOf(back->fields.other.GetInstanceID()));
    LinkComponent* piece = dynamic_cast<LinkComponent*>(view.Read("sharedassets1.assets", 4));
    ASSERT_NE(nullptr, piece);
    // With both "asset" and "ref" the reference picks one object of the other file: "extra" is the
    // second object of Shared/ForSecond, so it lands on 6 and not on 5.
    EXPECT_EQ(Place("resources.assets", 6), view.IdentityOf(piece->fields.target.GetInstanceID()));
    LinkAsset* extra = dynamic_cast<LinkAsset*>(view.Read("resources.assets", 6));
    ASSERT_NE(nullptr, extra);
    // A "ref" without an "asset" stays within its own source file, here from Extra back to Main.
    EXPECT_EQ(Place("resources.assets", 5), view.IdentityOf(extra->fields.target.GetInstanceID()));
}

TEST_F(SourceLayoutTest, PreloadDataListsEveryAssetALevelUsesWhereverItLies)
{
    DataView view(m_Project.Data());
    // One row per level, and the order within a row counts. Deep is reached twice from the first
    // level, by Holder and through ForFirst, but is listed once. The second level takes Deep from
    // an earlier level's file, the three objects of the Piece prefab from its own, and Main and
    // Extra, reached through that prefab, from resources.assets.
    const std::vector<std::vector<Place> > expected = {
        {Place("sharedassets0.assets", 2), Place("sharedassets0.assets", 3)},
        {Place("sharedassets0.assets", 2), Place("sharedassets1.assets", 2), Place("sharedassets1.assets", 3),
         Place("sharedassets1.assets", 4), Place("resources.assets", 5), Place("resources.assets", 6)},
        {}};
    for (size_t k = 0; k < expected.size(); ++k)
    {
        const std::string file = "sharedassets" + std::to_string(k) + ".assets";
        // The preload object is expected at path ID 1 of each sharedassets file. The ASSERT below
        // it stops the loop before a null pointer is followed.
        PreloadData* preload = ObjectCast<PreloadData>(view.Read(file.c_str(), 1));
        ASSERT_NE(nullptr, preload) << file;
        std::vector<Place> listed;
        for (const PPtr<Object>& asset : preload->m_Assets)
            listed.push_back(view.IdentityOf(asset.GetInstanceID()));
        EXPECT_EQ(expected[k], listed) << file;
    }
}

TEST_F(SourceLayoutTest, TheResourcesContainerNamesEachFileByItsPathWithItsDependencies)
{
    DataView view(m_Project.Data());
    ResourceManager* resources = nullptr;
    // mainData holds the managers beside the first level's objects, so the ResourceManager is
    // found by class ID instead of by an assumed path ID.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (entry.second == ClassID_ResourceManager)
            resources = ObjectCast<ResourceManager>(view.Read("mainData", entry.first));
    ASSERT_NE(nullptr, resources);
    std::vector<std::pair<std::string, Place> > container;
    for (const auto& entry : resources->GetContainer())
        container.push_back(std::make_pair(std::string(entry.first.c_str()), view.IdentityOf(entry.second.GetInstanceID())));
    // A key is the path below the Resources folder, in lower case and without its extensions:
    // Resources/UI/Button.prefab.json becomes "ui/button" and points to the prefab's root. The
    // readme.txt gets no entry.
    const std::vector<std::pair<std::string, Place> > expected = {
        {"config", Place("resources.assets", 1)}, {"ui/button", Place("resources.assets", 2)}};
    EXPECT_EQ(expected, container);

    // The rows are gathered into a map, so their order in the manager doesn't matter, while the
    // order of the dependencies within a row does. A row without dependencies would leave no entry
    // here.
    std::map<Place, std::vector<Place> > rows;
    for (const ResourceManager_Dependency& row : resources->GetDependentAssets())
        for (const PPtr<Object>& dependency : row.m_Dependencies)
            rows[view.IdentityOf(row.m_Object.GetInstanceID())].push_back(view.IdentityOf(dependency.GetInstanceID()));
    // Config names the file Shared/ForSecond without a "ref", yet both of its objects are listed,
    // Extra included. Button's own components, 3 and 4, are not counted as its dependencies.
    const std::map<Place, std::vector<Place> > expectedRows = {
        {Place("resources.assets", 1), {Place("resources.assets", 5), Place("resources.assets", 6)}},
        {Place("resources.assets", 2), {Place("resources.assets", 7)}}};
    EXPECT_EQ(expectedRows, rows);
}

TEST_F(SourceLayoutTest, DefaultResourcesTakeTheBuiltinTablesLocalIDs)
{
    DataView view(m_Project.Data());
    // The builder's generated meshes and soft texture (10001) lie beside the sources' objects.
    std::vector<std::pair<int64_t, int> > stored;
    // ClassesOf doesn't fit this file, because its path IDs come from a table and don't run
    // densely from 1.
    for (const std::pair<int64_t, int>& entry : view.List("library/orvix default resources"))
        if (entry.second != ClassID_Mesh && entry.first != 10001)
            stored.push_back(entry);
    // Fatal on a mismatch, since the next checks read the first element.
    ASSERT_EQ(1u, stored.size());
    // The ID is chosen by the source's "builtin" key, "Sprites-Default.mat", which is separate
    // from the object's name, "Sprites-Default", checked below.
    EXPECT_EQ(10754, stored[0].first) << "the local ID of \"Sprites-Default.mat\"";
    EXPECT_EQ(ClassID_Material, stored[0].second);
    Object* sprites = view.Read("library/orvix default resources", 10754);
    ASSERT_NE(nullptr, sprites);
    EXPECT_STREQ("Sprites-Default", sprites->GetName());
}

TEST_F(SourceLayoutTest, TheSameSourcesGiveTheSameBytes)
{
    // A second project with its own directory, so equal bytes also show that the location doesn't
    // leak into the output.
    SourceProject again;
    WriteLayoutProject(again);
    EngineString error;
    DataBuilderReport report;
    ASSERT_TRUE(again.Build(error, DataBuilderOptions(), &report)) << error.c_str();
    ASSERT_EQ(m_Report.files.size(), report.files.size());
    for (const DataBuilderWrittenFile& file : m_Report.files)
    {
        const Bytes first = m_Project.ReadData(file.name.c_str());
        // Without this check, two empty reads would pass as equal below.
        EXPECT_FALSE(first.empty()) << file.name.c_str();
        EXPECT_EQ(first, again.ReadData(file.name.c_str())) << file.name.c_str();
        EXPECT_EQ(first.size(), file.byteCount) << file.name.c_str();
    }
    // Of the 14 files in the project, Shared/Unused.asset.json and Resources/readme.txt are left
    // out, which gives 12. ProjectSettings.json counts as a source.
    EXPECT_EQ(12u, m_Report.sourceCount) << "every source read, the unused asset and other files not";
}

TEST_F(SourceLayoutTest, ALaterBuildRemovesTheFilesItNoLongerMakesAndNothingElse)
{
    // The directory has to exist first, as an ofstream doesn't create one. The streams below are
    // temporaries, so both files are closed and on disk before the build starts.
    std::filesystem::create_directories(m_Project.Data() + "/Managed");
    std::ofstream(m_Project.Data() + "/Managed/Game.dll") << "assembly";
    // The name begins like a level file's but ends differently, so a cleanup that matched on the
    // prefix alone would delete it.
    std::ofstream(m_Project.Data() + "/level7.txt") << "a note";
    // The third scene becomes the sole level and moves to mainData. That leaves level0, level1,
    // sharedassets1.assets and sharedassets2.assets from the first build without a purpose.
    m_Project.Write("ProjectSettings.json", R"({"levels": ["Scenes/Third.scene.json"]})");
    EngineString error;
    ASSERT_TRUE(m_Project.Build(error)) << error.c_str();
    std::vector<std::string> left;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(m_Project.Data()))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted. Upper case sorts first,
    // which puts "Managed" at the front.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(std::vector<std::string>({"Managed", "level7.txt", "mainData", "orvix default resources",
                                        "resources.assets", "sharedassets0.assets"}),
              left);
    // The listing above doesn't descend into Managed, so the file inside it is checked by its
    // content.
    EXPECT_EQ(Bytes({'a', 's', 's', 'e', 'm', 'b', 'l', 'y'}), ReadFileBytes(m_Project.Data() + "/Managed/Game.dll"));
}
}
}

namespace source_layout_tests
{
namespace
{
// Needs sources of its own, so it stands outside the fixture and repeats the registration check
// before building.
TEST(SourcePrefabs, EachInstanceIsACopyWithItsOwnReferencesOverridesAndChildren)
{
    if (!RegisterLinkClasses())
        GTEST_SKIP() << "needs a process of its own (ctest runs each case so)";
    SourceProject project;
    project.Write("ProjectSettings.json", MinimalProjectSettings());
    project.Write("Prefabs/Pair.prefab.json", R"({"root": {"name": "Pair", "components": [
        {"class": "Transform", "id": "t"},
        {"class": "MeshFilter", "id": "link", "fields": {"target": {"ref": "child"}, "number": 1}}],
        "children": [{"name": "Child", "id": "child"}, {"prefab": "Prefabs/Leaf.prefab.json"}]}})");
    project.Write("Prefabs/Leaf.prefab.json",
                  R"({"root": {"name": "Leaf", "components": [{"class": "Transform", "fields": {"m_LocalPosition": [0, 0, 7]}}]}})");
    // Overrides are keyed by the IDs used inside the prefab, "link" and "t". The first instance
    // refers to "second", which is written after it, so references must work regardless of order.
    project.Write("Scenes/Main.scene.json", R"({"gameObjects": [
        {"prefab": "Prefabs/Pair.prefab.json", "name": "First",
         "overrides": {"link": {"number": 2, "other": {"ref": "second"}}, "t": {"m_LocalPosition": [1, 0, 0]}}},
        {"prefab": "Prefabs/Pair.prefab.json", "id": "second", "children": [{"name": "Extra"}]}]})");
    EngineString error;
    ASSERT_TRUE(project.Build(error)) << error.c_str();

    DataView view(project.Data());
    std::vector<std::pair<int64_t, int> > level;
    // The single level shares mainData with the managers. Leaving those out gives the scene's
    // objects in file order.
    for (const std::pair<int64_t, int>& entry : view.List("mainData"))
        if (!Object::IsDerivedFromClassID(entry.second, ClassID_GlobalGameManager))
            level.push_back(entry);
    // Each instance in the prefab's order where it is written; added children last.
    const std::vector<int> expected = {ClassID_GameObject, ClassID_Transform, ClassID_MeshFilter, ClassID_GameObject,
                                       ClassID_Transform,  ClassID_GameObject, ClassID_Transform,
                                       ClassID_GameObject, ClassID_Transform, ClassID_MeshFilter, ClassID_GameObject,
                                       ClassID_Transform,  ClassID_GameObject, ClassID_Transform,
                                       ClassID_GameObject, ClassID_Transform};
    ASSERT_EQ(expected.size(), level.size());
    for (size_t i = 0; i < level.size(); ++i)
        EXPECT_EQ(expected[i], level[i].second) << i;
    // Each Pair instance has 7 objects: root, Transform, link, Child with its Transform, Leaf with
    // its Transform. The second root is therefore at index 7, and Extra with its Transform brings
    // the total to 16. The lookups below add offsets to the root's path ID: 2 is the link
    // component and 3 the Child game object.
    const int64_t first = level[0].first;
    const int64_t second = level[7].first;

    LinkComponent* firstLink = dynamic_cast<LinkComponent*>(view.Read("mainData", first + 2));
    LinkComponent* secondLink = dynamic_cast<LinkComponent*>(view.Read("mainData", second + 2));
    ASSERT_NE(nullptr, firstLink);
    ASSERT_NE(nullptr, secondLink);
    EXPECT_EQ(2, firstLink->fields.number) << "the override comes after the prefab's own fields";
    // The second instance keeps the prefab's value, so the first one's override changed a copy and
    // not the shared prefab.
    EXPECT_EQ(1, secondLink->fields.number);
    EXPECT_EQ(Place("mainData", first + 3), view.IdentityOf(firstLink->fields.target.GetInstanceID()))
        << "a reference inside the prefab stays inside its instance";
    EXPECT_EQ(Place("mainData", second + 3), view.IdentityOf(secondLink->fields.target.GetInstanceID()));
    EXPECT_EQ(Place("mainData", second), view.IdentityOf(firstLink->fields.other.GetInstanceID()))
        << "an override's reference is resolved in the scene";

    GameObject* firstRoot = ObjectCast<GameObject>(view.Read("mainData", first));
    GameObject* secondRoot = ObjectCast<GameObject>(view.Read("mainData", second));
    ASSERT_NE(nullptr, firstRoot);
    ASSERT_NE(nullptr, secondRoot);
    // A "name" on the instance replaces the root's name. Without one the prefab's name stays.
    EXPECT_STREQ("First", firstRoot->GetName());
    EXPECT_STREQ("Pair", secondRoot->GetName());
    EXPECT_EQ(1.0f, firstRoot->GetTransform().GetLocalPosition().x);
    EXPECT_EQ(0.0f, secondRoot->GetTransform().GetLocalPosition().x);
    ASSERT_EQ(2u, firstRoot->GetTransform().GetChildrenCount());
    // Child and Leaf come from the prefab. Extra, added by the scene, follows them as index 2.
    ASSERT_EQ(3u, secondRoot->GetTransform().GetChildrenCount());
    EXPECT_STREQ("Extra", secondRoot->GetTransform().GetChild(2).GetGameObject().GetName());
    // Leaf is a prefab nested in Pair, and its own position has to survive both levels of copying.
    // The value 7 is exact in a float, so plain equality is enough.
    Transform& leaf = secondRoot->GetTransform().GetChild(1);
    EXPECT_STREQ("Leaf", leaf.GetGameObject().GetName());
    EXPECT_EQ(7.0f, leaf.GetLocalPosition().z);
}
}
}
