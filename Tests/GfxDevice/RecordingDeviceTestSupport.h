#pragma once
// The recording device as the engine's current device for one test.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Device/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Immediate/ImmediateMode.h"

// A recording device that counts CPU fences, as a threaded device places them
// behind draws it replays later, and records every wait for one.
class FencingGfxDevice : public RecordingGfxDevice
{
public:
    void PlaceCpuFence() override { ++placed; }
    uint32_t NextCpuFenceId() override { return placed + 1; }
    void WaitForCpuFence(uint32_t fence) override { waits.push_back(fence); }
    uint32_t placed = 0;
    std::vector<uint32_t> waits;
};

class RecordingDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }

    // Float `component` of vertex `index` of a recorded draw's stream 0.
    static float VertexFloat(const RecordingGfxDevice::RecordedDraw& draw, size_t index, size_t component)
    {
        float value = 0.0f;
        memcpy(&value, draw.vertices.data() + index * draw.stride + component * sizeof(float), sizeof(value));
        return value;
    }

    RecordingGfxDevice device;
};
