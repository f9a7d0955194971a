/*
 * Drives the process-wide cursor state through its free functions and reads back the current
 * record, the default record and the per-texture cache. The fixture installs a hook that turns a
 * texture into a device ID by way of a static map, so cache keys (700 for m_Arrow, 701 for m_Hand)
 * can be told apart from the instance IDs stored in the records. Because the state outlives a test
 * body, it is destroyed both before and after a test.
 */
#include <gtest/gtest.h>
#include <map>

#include "Runtime/Core/Misc/CursorState.h"
#include "Runtime/Core/Objects/EditorExtension.h"
#include "Runtime/Core/Objects/Object.h"
#include "Tests/Common/ServiceTestSupport.h"

namespace cursor_state_tests
{
namespace
{
// Device IDs the texture layer would hand out; distinct from instance IDs.
std::map<int, uint32_t>& DeviceIDs()
{
    static std::map<int, uint32_t> ids;
    return ids;
}
// operator[] adds a zero entry for an unlisted texture, so a texture not made by NewTexture gets
// device ID 0 instead of an error.
uint32_t DeviceID(Object& texture) { return DeviceIDs()[texture.GetInstanceID()]; }

class CursorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DestroyCursorState(); // every test starts without a state
        m_Arrow = NewTexture(700);
        m_Hand = NewTexture(701);
        ReplaceHook(GetCursorTextureIDHook(), &DeviceID);
    }
    void TearDown() override
    {
        // Unhook first: DeviceID reads the textures and the map, both of which are taken down
        // below.
        ReplaceHook(GetCursorTextureIDHook(), nullptr);
        DestroyCursorState();
        DestroySingleObject(m_Arrow);
        DestroySingleObject(m_Hand);
        DeviceIDs().clear();
    }
    static Object* NewTexture(uint32_t deviceID)
    {
        // The instance ID has to be assigned before the next line, which uses it as the map key.
        Object* texture = Object::AssignNewInstanceID(NewObjectWithLabel<EditorExtension>(kMemBaseObject));
        DeviceIDs()[texture->GetInstanceID()] = deviceID;
        return texture;
    }
    static void ExpectRecord(const CursorRecord& r, int instanceID, float x, float y)
    {
        EXPECT_EQ(r.handle, 0u);
        EXPECT_EQ(r.textureInstanceID, instanceID);
        EXPECT_EQ(r.hotspotX, x);
        EXPECT_EQ(r.hotspotY, y);
    }

    Object* m_Arrow = nullptr;
    Object* m_Hand = nullptr;
};

TEST_F(CursorStateTest, NullCursorBeforeAnyDefaultIsAllZero)
{
    SetCursor(m_Hand, 3.0f, 4.0f);
    // With no default to fall back on, null clears the hand set just before, and the 1, 1 hotspot
    // passed with null is dropped.
    SetCursor(nullptr, 1.0f, 1.0f);
    ExpectRecord(GetCurrentCursor(), 0, 0.0f, 0.0f);
    EXPECT_FALSE(IsDefaultCursorSet());
}

TEST_F(CursorStateTest, DefaultCursorSetsDefaultAndCurrentAndNullIgnored)
{
    SetDefaultCursor(m_Arrow, 1.5f, 2.5f);
    EXPECT_TRUE(IsDefaultCursorSet());
    ExpectRecord(GetDefaultCursor(), m_Arrow->GetInstanceID(), 1.5f, 2.5f);
    ExpectRecord(GetCurrentCursor(), m_Arrow->GetInstanceID(), 1.5f, 2.5f);

    SetDefaultCursor(nullptr, 9.0f, 9.0f);
    ExpectRecord(GetDefaultCursor(), m_Arrow->GetInstanceID(), 1.5f, 2.5f);

    SetCursor(m_Hand, 4.0f, 5.0f);
    ExpectRecord(GetCurrentCursor(), m_Hand->GetInstanceID(), 4.0f, 5.0f);
    // Null now restores the whole default record, hotspot 1.5, 2.5 included, and not the 0, 0
    // passed here.
    SetCursor(nullptr, 0.0f, 0.0f);
    ExpectRecord(GetCurrentCursor(), m_Arrow->GetInstanceID(), 1.5f, 2.5f);
    // The default does not go through the cache.
    CursorRecord cached;
    EXPECT_FALSE(FindCachedCursor(700, cached));
}

TEST_F(CursorStateTest, CacheKeepsOneRecordPerTextureDeviceID)
{
    struct Step
    {
        float x, y;
        float keptX, keptY; // the cached hotspot afterwards
    };
    // Hotspots within 0.000001 reuse the first record; others replace it.
    const Step steps[] = {
        {2.0f, 3.0f, 2.0f, 3.0f},
        {2.0000005f, 3.0f, 2.0f, 3.0f},
        {2.0f, 2.9999995f, 2.0f, 3.0f},
        {2.5f, 3.0f, 2.5f, 3.0f},
        {2.5f, 3.25f, 2.5f, 3.25f},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
        SetCursor(m_Hand, s.x, s.y);
        EXPECT_EQ(GetCursorCacheSize(), 1u);
        CursorRecord cached;
        // ASSERT rather than EXPECT, since the checks below read the record this call fills.
        ASSERT_TRUE(FindCachedCursor(701, cached));
        ExpectRecord(cached, m_Hand->GetInstanceID(), s.keptX, s.keptY);
        ExpectRecord(GetCurrentCursor(), m_Hand->GetInstanceID(), s.keptX, s.keptY);
    }
    SetCursor(m_Arrow, 0.0f, 0.0f);
    EXPECT_EQ(GetCursorCacheSize(), 2u);
    ExpectRecord(GetCurrentCursor(), m_Arrow->GetInstanceID(), 0.0f, 0.0f);
}

TEST_F(CursorStateTest, DestroyFreesEverythingAndAFreshStateStartsEmpty)
{
    SetDefaultCursor(m_Arrow, 1.0f, 1.0f);
    SetCursor(m_Hand, 2.0f, 2.0f);
    EXPECT_TRUE(CursorStateExists());
    DestroyCursorState();
    EXPECT_FALSE(CursorStateExists());
    DestroyCursorState(); // never made again: made and freed at once
    EXPECT_FALSE(CursorStateExists());

    EXPECT_EQ(GetCursorCacheSize(), 0u);
    EXPECT_FALSE(IsDefaultCursorSet());
    ExpectRecord(GetCurrentCursor(), 0, 0.0f, 0.0f);
    ExpectRecord(GetDefaultCursor(), 0, 0.0f, 0.0f);
}

TEST_F(CursorStateTest, WithoutATextureLayerTexturesAreKeyedByInstanceID)
{
    ReplaceHook(GetCursorTextureIDHook(), nullptr);
    SetCursor(m_Hand, 1.0f, 1.0f);
    SetCursor(m_Arrow, 1.0f, 1.0f);
    EXPECT_EQ(GetCursorCacheSize(), 2u);
    CursorRecord cached;
    // Generated instance IDs are negative, so the cast wraps: -12 would become key 4294967284.
    ASSERT_TRUE(FindCachedCursor(static_cast<uint32_t>(m_Hand->GetInstanceID()), cached));
    EXPECT_EQ(cached.textureInstanceID, m_Hand->GetInstanceID());
}
}
} // namespace cursor_state_tests
