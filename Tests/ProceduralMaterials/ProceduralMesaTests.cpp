#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ProceduralKit/ProceduralPackage.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"
#include "Tests/Common/ProceduralCheckerPackage.h"
#include "Tests/GfxDeviceGLES/GLESTestSupport.h"

namespace proceduralmesa_tests
{
namespace
{
// Red and blue cells; output UID 20.
std::vector<uint8_t> CheckerPackage()
{
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    return ProceduralKit::WritePackage(MakeCheckerPackage(red, blue));
}

class ProceduralMesaTest : public GLESDeviceTest
{
};

TEST_F(ProceduralMesaTest, ACheckerGraphReadsBackFromTheDevice)
{
    EnsureClassesAndMessagesReady();
    std::vector<Object*> objects;
    auto make = [&](int classID) {
        Object* o = Object::CreateByClassID(classID, 0, kMemBaseObject, ObjectCreationMode(0));
        o->Reset();
        objects.push_back(o);
        return o;
    };
    SubstanceArchive* archive = ObjectCast<SubstanceArchive>(make(ClassID_SubstanceArchive));
    ProceduralTexture* texture = ObjectCast<ProceduralTexture>(make(ClassID_ProceduralTexture));
    ProceduralMaterial* material = ObjectCast<ProceduralMaterial>(make(ClassID_ProceduralMaterial));
    ASSERT_TRUE(archive && texture && material);
    std::vector<uint8_t> bytes = CheckerPackage();
    archive->SetPackageData(bytes.data(), bytes.size());
    texture->SetSubstanceTextureUID(uint64_t(20) << 32 | 20);
    texture->SetOutputFormat(1);
    texture->RefreshFormat();
    texture->SetFilterMode(0);
    material->SetPackage(archive);
    material->SetTextures({texture});

    texture->OnCreatedOrLoaded(kAwakeDefault); // the blue placeholder first
    device->BeginFrame();
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture->GetTextureID()));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), {0, 0, 255, 255}, 0));
    device->EndFrame();

    ASSERT_TRUE(material->RebuildTexturesImmediately());
    device->BeginFrame();
    ClearToBlack();
    ASSERT_TRUE(DrawQuadWithTexture(texture->GetTextureID()));
    // Rows go up from the bottom: the first cell is red, its neighbours blue.
    EXPECT_TRUE(PixelNear(ReadPixel(10, 10), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 10), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(10, 50), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(PixelNear(ReadPixel(50, 50), {255, 0, 0, 255}, 0));
    device->EndFrame();

    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectWithChecks(*it);
}
} // namespace
} // namespace proceduralmesa_tests
