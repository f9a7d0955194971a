/*
 * Checks the PreloadData class: its registration, its stored layout, a round trip through a file
 * and the remapping of its references. The object holds two lists that behave differently, object
 * references in m_Assets and plain strings in m_Dependencies, and the tests check that both keep
 * their order and their empty entries when stored. Objects made by the fixture belong to m_Runtime
 * until a test hands them to WriteObjects, which deletes them.
 */
#include <string>
#include <vector>

#include "Runtime/Core/Objects/StandInClasses.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/TypeTree/TypeTree.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Tests/Loading/LoadOperations/LoadOperationsTestSupport.h"

namespace preload_data_tests
{
using namespace loadtest;

namespace
{
class PreloadDataTest : public LoadFilesTest
{
protected:
    void TearDown() override
    {
        // The base teardown deletes only objects with positive instance IDs, so the ones created
        // at run time are destroyed here.
        for (Object* object : m_Runtime)
            DestroySingleObject(object);
        LoadFilesTest::TearDown();
    }
    PreloadData* NewPreloadData()
    {
        PreloadData* data = ObjectCast<PreloadData>(NewRuntimeObject(ClassID_PreloadData));
        if (data != nullptr)
            m_Runtime.push_back(data);
        return data;
    }
    std::vector<Object*> m_Runtime;
};

// Records every reference it is shown and moves each by an offset.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        // Zero is the null reference and has to stay null; any other ID moves, for example 12 to
        // 1012.
        return instanceID == 0 ? 0 : instanceID + 1000;
    }
    std::vector<int32_t> seen;
};

// Reads the IDs without dereferencing the references, so comparing a list does not load its
// assets.
std::vector<int> AssetIDs(const PreloadData& data)
{
    std::vector<int> ids;
    for (const PPtr<Object>& asset : data.m_Assets)
        ids.push_back(asset.GetInstanceID());
    return ids;
}

std::vector<std::string> Names(const PreloadData& data)
{
    std::vector<std::string> names;
    for (const EngineString& name : data.m_Dependencies)
        names.push_back(name.c_str());
    return names;
}
}

TEST_F(PreloadDataTest, TheRegisteredClassIsTheRealPreloadData)
{
    PreloadData* data = NewPreloadData();
    ASSERT_NE(nullptr, data);
    EXPECT_FALSE(IsStandInClass(ClassID_PreloadData));
    EXPECT_EQ(ClassID_PreloadData, data->GetClassID());
    EXPECT_STREQ("PreloadData", Object::GetClassNameByID(ClassID_PreloadData));
    EXPECT_EQ(ClassID_NamedObject, Object::GetSuperClassID(ClassID_PreloadData));
    EXPECT_TRUE(data->GetClassQueryFlag());
    EXPECT_TRUE(data->m_Assets.empty());
    EXPECT_TRUE(data->m_Dependencies.empty());
}

TEST_F(PreloadDataTest, StoredLayoutNamesAndTypesInOrder)
{
    PreloadData* data = NewPreloadData();
    ASSERT_NE(nullptr, data);
    TypeTree tree;
    GenerateTypeTree(*data, tree, 0);

    struct Node
    {
        int level;
        const char* type;
        const char* name;
    };
    // Nodes are listed depth first, with the level as depth. Each array holds a size node followed
    // by one node that describes its element, so a string inside a vector nests a second array two
    // levels deeper than the vector's own.
    const Node expected[] = {
        {0, "PreloadData", "Base"},
        {1, "string", "m_Name"},         {2, "Array", "Array"},        {3, "int", "size"},   {3, "char", "data"},
        {1, "vector", "m_Assets"},       {2, "Array", "Array"},        {3, "int", "size"},
        {3, "PPtr<Object>", "data"},     {4, "int", "m_FileID"},       {4, "SInt64", "m_PathID"},
        {1, "vector", "m_Dependencies"}, {2, "Array", "Array"},        {3, "int", "size"},
        {3, "string", "data"},           {4, "Array", "Array"},        {5, "int", "size"},   {5, "char", "data"},
    };
    const size_t count = sizeof(expected) / sizeof(expected[0]);
    // Stops the test on a mismatch, because the loop and the fixed indices below rely on the tree
    // having exactly these nodes.
    ASSERT_EQ(count, tree.GetNodeCount());
    for (size_t i = 0; i < count; ++i)
    {
        TypeTreeIterator node(&tree, i);
        EXPECT_EQ(expected[i].level, node.GetNode().m_Level) << i;
        EXPECT_STREQ(expected[i].type, node.Type()) << i;
        EXPECT_STREQ(expected[i].name, node.Name()) << i;
    }
    // The indices are positions in the table above, counted from 0, so adding or moving a row
    // means changing them too.
    EXPECT_EQ(4, tree.GetNode(9).m_ByteSize);  // m_FileID
    EXPECT_EQ(8, tree.GetNode(10).m_ByteSize); // m_PathID
    EXPECT_EQ(1, tree.GetNode(17).m_ByteSize); // char
}

TEST_F(PreloadDataTest, RoundTripThroughAFileKeepsNameAssetsAndDependencies)
{
    const std::string assets = Path("sharedassets0.assets");
    const std::string preload = Path("level0.preload");
    WriteClasses(assets, {ClassID_Texture2D, ClassID_Mesh});

    PreloadData* data = NewPreloadData();
    ASSERT_NE(nullptr, data);
    m_Runtime.clear(); // the file takes it
    data->SetName("level0 preload");
    // Path ID 2 comes before 1 with a null reference between them, so sorting the list or dropping
    // empty entries would be noticed.
    data->m_Assets.push_back(PPtr<Object>(StoredID(assets, 2)));
    data->m_Assets.push_back(PPtr<Object>());
    data->m_Assets.push_back(PPtr<Object>(StoredID(assets, 1)));
    data->m_Dependencies.push_back(EngineString("bundle-a"));
    data->m_Dependencies.push_back(EngineString(""));
    data->m_Dependencies.push_back(EngineString("bundle-c"));
    // WriteObjects deletes the object after writing it, so data must not be used from here on.
    // That is also why m_Runtime was cleared: teardown would otherwise destroy the object a second
    // time.
    WriteObjects(preload, {data});

    // The file holds a single object, so its path ID is 1. Dereferencing the reference is what
    // loads it back.
    PreloadData* loaded = ObjectCast<PreloadData>(PPtr<Object>(StoredID(preload, 1)).Dereference());
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("level0 preload", loaded->GetName());
    EXPECT_EQ((std::vector<int>{StoredID(assets, 2), 0, StoredID(assets, 1)}), AssetIDs(*loaded));
    EXPECT_EQ((std::vector<std::string>{"bundle-a", "", "bundle-c"}), Names(*loaded));
    EXPECT_FALSE(IsRegistered(assets, 1) || IsRegistered(assets, 2)) << "reading the list loads nothing";
}

TEST_F(PreloadDataTest, RemappingVisitsOnlyTheAssets)
{
    PreloadData* data = NewPreloadData();
    ASSERT_NE(nullptr, data);
    data->SetName("keep");
    data->m_Assets.push_back(PPtr<Object>(12));
    data->m_Assets.push_back(PPtr<Object>(0));
    data->m_Assets.push_back(PPtr<Object>(40));
    data->m_Dependencies.push_back(EngineString("bundle"));

    ShiftingFunctor functor;
    PPtrRemapTransfer remap(0, true);
    // The transfer is given a pointer to the functor, which therefore has to live as long as the
    // remapping runs.
    remap.SetGenerateIDFunctor(&functor);
    data->TransferRemapPPtrs(remap);
    // The null reference is shown to the functor as well, so the functor itself must keep zero
    // unchanged.
    EXPECT_EQ((std::vector<int32_t>{12, 0, 40}), functor.seen);
    EXPECT_EQ((std::vector<int>{1012, 0, 1040}), AssetIDs(*data));
    EXPECT_STREQ("keep", data->GetName());
    // Dependencies are names rather than object references, so remapping has nothing to change in
    // them.
    EXPECT_EQ(std::vector<std::string>{"bundle"}, Names(*data));

}
} // namespace preload_data_tests
