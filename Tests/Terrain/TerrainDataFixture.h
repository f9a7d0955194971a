#pragma once
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

// A 33 x 33 terrain data of the given size, heights from a function of the
// sample (x, y); objects put in `made` are destroyed after the test.
class TerrainDataFixture : public ::testing::Test
{
protected:
    template<class HeightOf>
    void MakeData(const Vector3f& size, HeightOf heightOf)
    {
        EnsureClassesRegistered();
        data = ObjectCast<TerrainData>(
            Object::CreateByClassID(ClassID_TerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(nullptr, data);
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(33);
        map.SetSize(size);
        std::vector<float> heights(33 * 33);
        for (int i = 0; i < 33 * 33; ++i)
            heights[i] = heightOf(i % 33, i / 33); // rows of y, x along each
        map.SetHeights(0, 0, 33, 33, heights.data(), false);
    }
    void TearDown() override
    {
        for (Object* o : made)
            DestroySingleObject(o);
        if (data != nullptr)
            DestroySingleObject(data);
    }

    TerrainData* data = nullptr;
    std::vector<Object*> made;
};
