/*
 * Checks that a terrain manager answers a world-space height query from the data's heightmap and
 * the terrain's position, and returns false for a point off the ground or an object that is not
 * terrain data.
 */
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace terrain_manager_tests
{
TEST(TerrainManager, GroundHeightComesFromTheHeightmapUnderThePoint)
{
    EnsureClassesRegistered();
    TerrainData* data =
        ObjectCast<TerrainData>(Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(nullptr, data);
    Heightmap& map = data->GetHeightmap();
    map.SetResolution(33);
    map.SetSize(Vector3f(64, 10, 32));
    // Heights rise along x: sample i stands at i / 32 of the full height.
    std::vector<float> ramp(33 * 33);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i)
            ramp[j * 33 + i] = i / 32.0f;
    map.SetHeights(0, 0, 33, 33, ramp.data(), false);

    TerrainManager manager;
    const Vector3f position(100, 5, -20);
    float height = 0.0f;
    // The point lies 16 m into the 64 m width, so the ramp gives 0.25 of the 10 m height, 2.5, on
    // top of the terrain's own 5. The point's y of 50 plays no part in the result.
    ASSERT_TRUE(manager.GetInterpolatedHeight(data, position, Vector3f(116, 50, -4), height));
    EXPECT_NEAR(5.0f + 2.5f, height, 1e-3f); // a quarter along x
    ASSERT_TRUE(manager.GetInterpolatedHeight(data, position, Vector3f(164, 0, 12), height));
    EXPECT_NEAR(15.0f, height, 1e-3f); // the far corner
    // Each point oversteps just one edge of the footprint, x 100 to 164 and z -20 to 12, by a
    // tenth of a metre.
    struct Miss
    {
        float x, z;
    } misses[] = {{99.9f, 0}, {164.1f, 0}, {120, -20.1f}, {120, 12.1f}};
    for (const Miss& m : misses)
        EXPECT_FALSE(manager.GetInterpolatedHeight(data, position, Vector3f(m.x, 0, m.z), height)) << m.x << " " << m.z;
    // Only terrain data answers.
    Object* other = Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(manager.GetInterpolatedHeight(other, position, Vector3f(116, 0, 0), height));
    EXPECT_FALSE(manager.GetInterpolatedHeight(nullptr, position, Vector3f(116, 0, 0), height));
    DestroySingleObject(other);
    DestroySingleObject(data);
}
}
