// The network manager's prefab table: every built prefab that holds a network
// view is listed under a GUID of its source path, so Network.Instantiate on
// one player names a prefab the other player finds in its own build.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Tests/Tools/DataBuilder/DataBuilderTestSupport.h"

namespace network_prefab_source_tests
{
using namespace data_builder_test_support;

// Builds the same sources in two separate projects and compares the prefab tables read back from
// their data. WriteProject lays out the sources, the build turns them into data, and ReadTable
// follows each row's instance ID back to a stored object, so a row that leads to no game object
// fails as well. Tables become plain maps from root name to GUID words, which lets whole tables be
// compared with one equality.
const char kViewOnRoot[] = R"({"root": {"name": "Ball", "components": [{"class": "Transform", "id": "t"},
    {"class": "NetworkView", "fields": {"m_Observed": {"ref": "t"}}}]}})";
// The view sits on the child "Lid", yet the row expected later is "Crate": the search goes below
// the root, and the entry names the root.
const char kViewOnChild[] = R"({"root": {"name": "Crate", "children": [
    {"name": "Lid", "components": [{"class": "NetworkView"}]}]}})";
const char kNoView[] = R"({"root": {"name": "Plain"}})";

void WriteProject(SourceProject& project)
{
    // Ghost holds a view too, but lies outside "Resources" and no scene refers to it, so only its
    // absence from the build keeps it out of the table.
    project.Write({{"ProjectSettings.json", R"({"levels": ["Scenes/Main.scene.json"], "resourceFolders": ["Resources"]})"},
                   {"Scenes/Main.scene.json", R"({"gameObjects": []})"},
                   {"Resources/Net/Ball.prefab.json", kViewOnRoot},
                   {"Resources/Net/Crate.prefab.json", kViewOnChild},
                   {"Resources/Plain.prefab.json", kNoView},
                   {"Unused/Ghost.prefab.json", kViewOnRoot}});
}

typedef std::map<std::string, std::vector<uint32_t> > GUIDsByName;

// The table of mainData's network manager: each prefab root's name with its GUID.
GUIDsByName ReadTable(const std::string& data)
{
    DataView view(data);
    NetworkManager* network = ObjectCast<NetworkManager>(view.ReadFirst("mainData", ClassID_NetworkManager));
    EXPECT_NE(nullptr, network);
    GUIDsByName out;
    if (network == nullptr)
        return out;
    for (const NetworkPrefabEntry& row : network->GetAssetToPrefab())
    {
        // An instance ID has meaning only within this view; the file name and stored ID it maps to
        // are what Read takes.
        const std::pair<std::string, int64_t> place = view.IdentityOf(row.second.GetInstanceID());
        Orvix::GameObject* root = ObjectCast<Orvix::GameObject>(view.Read(place.first.c_str(), place.second));
        EXPECT_NE(nullptr, root) << place.first << " " << place.second;
        if (root != nullptr)
            out[root->GetName()] = std::vector<uint32_t>(row.first.data, row.first.data + 4);
    }
    return out;
}

TEST(NetworkPrefabSources, EveryBuiltPrefabWithANetworkViewIsListedUnderAGUIDOfItsPath)
{
    SourceProject first, second;
    WriteProject(first);
    WriteProject(second);
    EngineString error;
    ASSERT_TRUE(first.Build(error)) << error.c_str();
    ASSERT_TRUE(second.Build(error)) << error.c_str();

    const GUIDsByName table = ReadTable(first.Data());
    // Rows are keyed by root name, so the prefabs in this project need distinct root names to be
    // counted apart.
    ASSERT_EQ(2u, table.size()) << "Ball and Crate; not Plain (no view), not Ghost (not built)";
    ASSERT_EQ(1u, table.count("Ball"));
    ASSERT_EQ(1u, table.count("Crate"));
    EXPECT_NE(table.at("Ball"), table.at("Crate"));
    EXPECT_NE(std::vector<uint32_t>(4, 0u), table.at("Ball"));
    EXPECT_EQ(table, ReadTable(second.Data())) << "another build of the same sources names them alike";
}
}
