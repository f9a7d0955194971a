#pragma once
// The procedural material tests' device and fixture: the device keeps the
// last texture upload; the fixture makes objects and destroys them in
// reverse order, and makes materials over its archive with output UID 20.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Tests/Common/ClassesReady.h"

class ProceduralUploadDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t* data, size_t size, int width, int, int format, int,
                         uint32_t, int, int) override
    {
        last.assign(data, data + size);
        lastWidth = width;
        lastFormat = format;
        ++count;
    }
    std::vector<uint8_t> last;
    int lastWidth = 0;
    int lastFormat = 0;
    int count = 0;
};

class ProceduralMaterialFixture : public ::testing::Test
{
protected:
    // Ready classes and device, and an archive holding the package.
    void SetUpWithPackage(const std::vector<uint8_t>& package)
    {
        EnsureClassesAndMessagesReady();
        // As in the player, whatever an earlier test left.
        CreateSubstanceSystem();
        SetGfxDevice(&device);
        GetGraphicsCaps().maxTextureSize = 4096;
        m_Archive = Make<SubstanceArchive>(ClassID_SubstanceArchive);
        m_Archive->SetPackageData(package.data(), package.size());
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectWithChecks(*it);
        SetGfxDevice(nullptr);
    }
    template<class T>
    T* Make(int classID)
    {
        T* object = dynamic_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, ObjectCreationMode(0)));
        EXPECT_NE(nullptr, object);
        object->Reset();
        m_Objects.push_back(object);
        return object;
    }
    // A float input of the package that alters output 20.
    static SubstanceInput FloatInput(const char* name, unsigned uid)
    {
        SubstanceInput input;
        input.name = name;
        input.internalType = 0;
        input.type = 0;
        input.internalIdentifier = uid;
        input.alteredTexturesUID = {20};
        return input;
    }
    // The checker package's input "mix" (UID 10).
    static SubstanceInput MixInput() { return FloatInput("mix", 10); }
    // Waits, bounded, until the worker has finished that many jobs.
    static bool WaitForFinishedJobs(SubstanceSystem& system, size_t count)
    {
        for (int tries = 0; tries < 20000 && system.GetFinishedJobCount() < count; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return system.GetFinishedJobCount() == count;
    }
    // Destroys one of the fixture's objects before the others.
    void DestroyNow(Object* object)
    {
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
        DestroyObjectWithChecks(object);
    }
    // A material of that name and prototype over the archive, with the one
    // input and an output texture for output UID 20.
    ProceduralMaterial* MakeMaterialWith(const char* prototype, const SubstanceInput& input, int outputFormat = 1)
    {
        ProceduralTexture* texture = Make<ProceduralTexture>(ClassID_ProceduralTexture);
        texture->SetSubstanceTextureUID(uint64_t(20) << 32 | 20);
        texture->SetOutputFormat(outputFormat);
        texture->RefreshFormat();
        ProceduralMaterial* material = Make<ProceduralMaterial>(ClassID_ProceduralMaterial);
        material->SetName(prototype);
        material->SetPrototypeName(prototype);
        material->SetPackage(m_Archive);
        material->GetInputs().push_back(input);
        material->SetTextures({texture});
        return material;
    }
    ProceduralUploadDevice device;
    SubstanceArchive* m_Archive = nullptr;
    std::vector<Object*> m_Objects;
};
