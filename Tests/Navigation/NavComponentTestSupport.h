#pragma once
// Shared by the navigation component suites: the class and message tables,
// the process's navigation manager with floor data loaded into it, and game
// objects carrying navigation components.
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Navigation/NavMeshTestSupport.h"
#include "Tests/Scene/SceneTestSupport.h"

namespace NavComponentTest
{
using Orvix::GameObject;

// The tables as the player builds them, messages included; once per process.
inline void EnsureNavigationReady()
{
    EnsureClassesRegistered();
    static bool built = false;
    if (built)
        return;
    built = true;
    Object::CallPostInitializeClassCallbacks();
    BuildMessageHandlerTable();
}

class NavComponentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationReady();
        ownManager = GetNavMeshManager() == nullptr;
        if (ownManager)
            CreateNavMeshManager();
        manager = GetNavMeshManager();
        ASSERT_NE(nullptr, manager);
    }

    void TearDown() override
    {
        SceneTest::DeleteMadeGameObjects(made);
        for (NavMeshData* d : data)
            DestroySingleObject(d);
        data.clear();
        manager->Cleanup();
        if (ownManager)
            DestroyNavMeshManager();
    }

    // An asset of n x n floor tiles of 8 x 8 unit cells at height 0, cells of
    // tile (0, 0) listed in `holes` left out; loaded into the manager when `load`.
    NavMeshData* LoadFloor(int n = 1, std::set<int> holes = {}, bool load = true)
    {
        NavMeshData* asset = ObjectCast<NavMeshData>(
            Object::CreateByClassID(ClassID_NavMeshData, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_NE(nullptr, asset);
        if (asset == nullptr)
            return nullptr;
        data.push_back(asset);
        asset->SetNavMeshParams(NavMeshTest::DefaultParams(8.0f));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const NavMeshTest::TileBlob blob =
                    NavMeshTest::MakeGridTile(x, y, 8.0f, 8, x == 0 && y == 0 ? holes : std::set<int>());
                NavMeshTileData tile;
                tile.m_MeshData = dynamic_array<uint8_t>(kMemAI);
                tile.m_MeshData.assign(blob.data(), blob.data() + blob.size());
                asset->GetNavMeshTiles().push_back(tile);
            }
        if (load)
        {
            EXPECT_NE(0, manager->LoadData(*asset));
        }
        return asset;
    }

    GameObject* Make(const char* name, const Vector3f& position)
    {
        return SceneTest::MakePlacedGameObject(made, name, position, nullptr);
    }

    template<class T>
    T* Add(GameObject& go)
    {
        return dynamic_cast<T*>(AddComponent(go, T::kClassID, nullptr, nullptr));
    }

    NavMeshManager* manager = nullptr;
    bool ownManager = false;
    std::vector<GameObject*> made;
    std::vector<NavMeshData*> data;
};
}
