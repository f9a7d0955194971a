/*
 * Gives tests a client whose real device records and counts what reaches it, so both ends of the
 * stream can be checked. A call on the client becomes cells in the ring, the worker reads them and
 * calls the device, and the test looks at the cells through BytesSince and Cell and at the outcome
 * through Real. A test has to make its client first, since Real and Stream go through it. With a
 * real worker thread, the device should be read only after a wait such as FinishRendering.
 */
#pragma once
// A device client over the recording device, made the way start-up makes it.
// "Threadless" clients write the same stream but run the worker on the
// calling thread at each publish, so a test sees each command's cells and
// what the worker made of them without waiting for another thread.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Threads/CommandStreamBuffer.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/GpuCapabilities.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Shaders/FixedFunctionKey.h"
#include "Runtime/GfxDevice/Shaders/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceWorker.h"
#include "Tests/Common/CapturedConsole.h"
#include "Tests/Common/ServiceTestSupport.h"

// The recording device, counting what it does not record itself.
class CountingRecordingDevice : public RecordingGfxDevice
{
public:
    void UploadTexture2D(TextureID, TextureDimension, const uint8_t*, size_t, int, int, int, int, uint32_t, int, int) override
    {
        // The pixels are not looked at and the base class is not called, so an upload leaves no
        // trace but this count.
        ++uploads;
    }
    void SetTexture(ShaderType type, int unit, int sampler, TextureID texture, TextureDimension dim, float bias) override
    {
        // The base class still records the bind, so tests can check both the recorded state and
        // the number of calls.
        RecordingGfxDevice::SetTexture(type, unit, sampler, texture, dim, bias);
        ++textureBinds;
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        RecordingGfxDevice::SetBlendState(state, alphaRef);
        lastAlphaRef = alphaRef;
    }
    void SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4], const float emissive[4],
                     float shininess) override
    {
        // One row for each colour: 0 ambient, 1 diffuse, 2 specular, 3 emissive.
        for (int i = 0; i < 4; ++i)
        {
            material[0][i] = ambient[i];
            material[1][i] = diffuse[i];
            material[2][i] = specular[i];
            material[3][i] = emissive[i];
        }
        materialShininess = shininess;
    }
    // The size comes from the member array, 16 bytes; `value` is a plain pointer here, and its
    // sizeof would be that of an address.
    void SetColor(const float value[4]) override { memcpy(color, value, sizeof(color)); }
    void SetFog(const GfxFogParams& value) override { fog = value; }
    bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba) override
    {
        // Fills four bytes per pixel with a value that is easy to recognise, so the caller's
        // memory must hold width * height * 4 bytes. The cast comes first to do the product in
        // size_t.
        memset(rgba, 42, size_t(width) * height * 4);
        ++captures;
        return true;
    }
    SparseTextureTileSize CreateSparseTexture(TextureID, int, int, int, int, int) override
    {
        ++sparseTextures;
        // Two unequal numbers, so fields that were swapped on the way back would be noticed.
        return SparseTextureTileSize{7, 9};
    }
    // What the worker handed over, copied while it is valid.
    void DynamicBatchBillboards(const void* items, int itemCount, const void* templates, int count,
                                BillboardWriter) override
    {
        // `items` is an array of pointers. The pointers are copied, not what they point to, so a
        // test may compare them but not count on their targets still being alive.
        const void* const* pointers = static_cast<const void* const*>(items);
        billboardItems.assign(pointers, pointers + itemCount);
        // Here `count` is a number of 32-bit words, not of bytes or templates.
        const uint32_t* words = static_cast<const uint32_t*>(templates);
        billboardWords.assign(words, words + count);
    }
    TextureCombiners* CreateTextureCombiners(int count, const TextureCombinerDesc* descs, const Glintor::PropertySheet*,
                                             int) override
    {
        ++combinerCreations;
        combiners.count = count;
        // Keeps the caller's array by address, so `stages` is good only as long as that array
        // lives.
        combiners.stages = descs;
        // The set is a member of this device: it must not be deleted, and a second creation
        // overwrites the first.
        return &combiners;
    }
    // What the last SetTextureCombinersThreadable handed over, per stage.
    void SetTextureCombinersThreadable(TextureCombiners* set, const GpuTextureBinding* textures,
                                       const Vector4f* scaleOffsets, const Vector4f* colors) override
    {
        // A null set counts as zero stages and empties the three vectors, so values of an earlier
        // call do not linger.
        const int count = set != nullptr ? set->count : 0;
        stageTextures.assign(textures, textures + count);
        stageScaleOffsets.assign(scaleOffsets, scaleOffsets + count);
        stageColors.assign(colors, colors + count);
    }
    TextureCombiners combiners = {};
    int combinerCreations = 0;
    std::vector<GpuTextureBinding> stageTextures;
    std::vector<Vector4f> stageScaleOffsets;
    std::vector<Vector4f> stageColors;
    std::vector<const void*> billboardItems;
    std::vector<uint32_t> billboardWords;
    int captures = 0;
    int sparseTextures = 0;
    int uploads = 0;
    int textureBinds = 0;
    // Starts at a value outside the usual range, so that an alpha reference of 0 can be told from
    // one that was never sent.
    float lastAlphaRef = -1.0f;
    float material[4][4] = {};
    float materialShininess = -1.0f;
    float color[4] = {};
    GfxFogParams fog = {};
};

inline GfxDevice* MakeCountingRecordingDevice(int)
{
    return new CountingRecordingDevice();
}

class ThreadedClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read before the hook is replaced; the other way round, TearDown would put the counting
        // factory back.
        previousFactory = GetGLES30DeviceFactoryHook().Get();
        ReplaceHook(GetGLES30DeviceFactoryHook(), &MakeCountingRecordingDevice);
        // Texture coordinates as a device reports them; the recording device sets none.
        savedTexCoords = GetGraphicsCaps().maxTexCoords;
        GetGraphicsCaps().maxTexCoords = 8;
    }
    void TearDown() override
    {
        GetGraphicsCaps().maxTexCoords = savedTexCoords;
        // Does nothing for a test that made no client, as the pointer is then null.
        delete client;
        client = nullptr;
        // Creation made the client the global device, so that pointer has to be cleared once the
        // client is gone.
        SetGfxDevice(nullptr);
        ReplaceHook(GetGLES30DeviceFactoryHook(), previousFactory);
        // The mode is global too, and a test whose creation fails expects to find 0.
        SetGfxThreadingMode(0);
    }

    GfxDeviceFactory previousFactory = nullptr;

    void MakeClient(int flags)
    {
        client = static_cast<GfxDeviceClient*>(CreateDeviceClient(kGfxRendererOpenGLES30, flags));
        ASSERT_NE(client, nullptr);
    }
    // Both flags are needed: the first turns on writing to the stream, the second keeps the worker
    // on the calling thread.
    void MakeThreadless() { MakeClient(kGfxClientThreaded | kGfxClientNoThread); }
    void MakeThreaded() { MakeClient(kGfxClientThreaded); }

    // The cast holds because SetUp installed the factory that makes this type. A test that
    // installs another one must not use Real.
    CountingRecordingDevice& Real() { return *static_cast<CountingRecordingDevice*>(client->GetRealDevice()); }
    CommandStreamBuffer& Stream() { return client->GetCurrentStream(); }

    // The stream's bytes from `from` (a write position) to the current write position.
    std::vector<uint8_t> BytesSince(uint32_t from)
    {
        // Both positions are offsets into the ring, so this works only if the writer has not
        // wrapped since `from` was taken.
        const uint32_t to = Stream().GetWritePosition();
        return std::vector<uint8_t>(Stream().GetBuffer() + from, Stream().GetBuffer() + to);
    }
    static uint32_t Cell(const std::vector<uint8_t>& bytes, size_t index)
    {
        // `index` counts 4-byte cells, so 2 reads bytes 8 to 11. There is no range check: the
        // caller compares the size first.
        uint32_t value = 0;
        memcpy(&value, bytes.data() + index * 4, 4);
        return value;
    }
    static uint32_t Bits(float value)
    {
        uint32_t bits;
        // Copies the bit pattern instead of converting the number, so 1.0f gives 0x3F800000 and
        // can be compared with a cell.
        memcpy(&bits, &value, 4);
        return bits;
    }
    // Whether the reader has consumed everything written so far.
    bool ReaderCaughtUp()
    {
        // Base plus position is a running total, so equal offsets on different laps do not count
        // as caught up. The write side includes commands not yet published, so held ones make this
        // false.
        return Stream().GetReadBase() + Stream().GetReadPosition() == Stream().GetWriteBase() + Stream().GetWritePosition();
    }

    GfxDeviceClient* client = nullptr;
    int savedTexCoords = 0;
};
