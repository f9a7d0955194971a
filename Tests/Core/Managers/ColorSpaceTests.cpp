#include <gtest/gtest.h>

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Services/GfxDeviceServices.h"
#include "Tests/Common/ServiceTestSupport.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"

namespace color_space_tests
{
namespace
{
bool s_Linear = false;
int s_Desired = kGammaColorSpace;
int DesiredColorSpace() { return s_Desired; }

class Device : public GfxDeviceServices
{
public:
    bool SupportsLinearRendering() override { return s_Linear; }
};
}

TEST(ColorSpace, FollowsSettingsOnlyWhereLinearRenderingIsSupported)
{
    EnsureClassesRegistered();
    GameManager* previous = GetManagerPtrFromContext(kPlayerSettingsIndex);
    SetManagerInContext(kPlayerSettingsIndex, nullptr);
    EXPECT_EQ(kUninitializedColorSpace, GetActiveColorSpace());

    Object* settings = Object::CreateByClassID(ClassID_PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, settings);
    SetManagerInContext(kPlayerSettingsIndex, static_cast<GameManager*>(settings));
    ScopedHookOverride<DesiredColorSpaceQuery> query(GetDesiredColorSpaceQueryHook(), &DesiredColorSpace);
    s_Desired = kLinearColorSpace;

    // No device that renders linear: gamma even though the settings ask for linear.
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    Device device;
    ASSERT_TRUE(GetGfxDeviceServicesSlot().Install(&device));
    s_Linear = false;
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());
    s_Linear = true;
    EXPECT_EQ(kLinearColorSpace, GetActiveColorSpace());
    s_Desired = kGammaColorSpace;
    EXPECT_EQ(kGammaColorSpace, GetActiveColorSpace());

    GetGfxDeviceServicesSlot().Uninstall(&device);
    SetManagerInContext(kPlayerSettingsIndex, previous);
    DeleteObjectLocked(settings);
}
} // namespace color_space_tests
