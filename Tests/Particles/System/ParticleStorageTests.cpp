#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Particles/ParticleStorage.h"

namespace particle_storage_tests
{
// What a storage should hold: one value per particle and array, the optional
// arrays only while switched on.
struct Model
{
    std::vector<uint32_t> values[13];
    bool rotationalSpeed = false, axis = false;
    int accumulators = 0;
};

float F(uint32_t v) { return static_cast<float>(v); }
Vector3f V(uint32_t v) { return Vector3f(F(v), F(v + 1), F(v + 2)); }

// Array indexes in Model::values.
enum { kRotationalSpeed = 5, kAxis = 6, kAccumulator = 11 };

// Writes particle i of every used array from `seed`, in storage and model.
void WriteParticle(ParticleStorage& s, Model& m, size_t i, uint32_t seed)
{
    s.position[i] = V(seed);
    s.velocity[i] = V(seed + 10);
    s.lifetime[i] = F(seed + 20);
    s.animatedVelocity[i] = V(seed + 30);
    s.rotation[i] = F(seed + 40);
    if (m.rotationalSpeed)
        s.rotationalSpeed[i] = F(seed + 50);
    if (m.axis)
        s.axisOfRotation[i] = V(seed + 60);
    s.size[i] = F(seed + 70);
    s.color[i] = ColorRGBA32(uint8_t(seed), uint8_t(seed + 1), uint8_t(seed + 2), uint8_t(seed + 3));
    s.randomSeed[i] = seed + 80;
    s.startLifetime[i] = F(seed + 90);
    for (int k = 0; k < m.accumulators; ++k)
        s.emitAccumulator[k][i] = F(seed + 100 + uint32_t(k));
    for (int a = 0; a < 13; ++a)
    {
        const bool used = (a != kRotationalSpeed || m.rotationalSpeed) && (a != kAxis || m.axis) &&
                          (a < kAccumulator || a - kAccumulator < m.accumulators);
        m.values[a][i] = used ? seed : 0u;
    }
}

// An optional array switched on: every particle has its default.
void SwitchOn(Model& m, int array)
{
    for (uint32_t& v : m.values[array])
        v = 0u;
}

void ResizeModel(Model& m, size_t n)
{
    for (std::vector<uint32_t>& v : m.values)
        v.resize(n, 0u);
}

// Every used array has the model's size and values; an optional array holds
// its default where nothing was written since it was switched on.
void ExpectMatches(const ParticleStorage& s, const Model& m, const std::string& where)
{
    const size_t n = m.values[0].size();
    ASSERT_EQ(n, s.array_size()) << where;
    ASSERT_EQ(n, s.lifetime.size()) << where;
    ASSERT_EQ(n, s.startLifetime.size()) << where;
    if (m.rotationalSpeed)
    {
        ASSERT_EQ(n, s.rotationalSpeed.size()) << where;
    }
    if (m.axis)
    {
        ASSERT_EQ(n, s.axisOfRotation.size()) << where;
    }
    for (int k = 0; k < m.accumulators; ++k)
        ASSERT_EQ(n, s.emitAccumulator[k].size()) << where;
    for (size_t i = 0; i < n; ++i)
    {
        const std::string at = where + ", particle " + std::to_string(i);
        uint32_t v[13];
        for (int a = 0; a < 13; ++a)
            v[a] = m.values[a][i];
        EXPECT_EQ(V(v[0]), s.position[i]) << at;
        EXPECT_EQ(V(v[1] + 10), s.velocity[i]) << at;
        EXPECT_EQ(F(v[2] + 20), s.lifetime[i]) << at;
        EXPECT_EQ(V(v[3] + 30), s.animatedVelocity[i]) << at;
        EXPECT_EQ(F(v[4] + 40), s.rotation[i]) << at;
        if (m.rotationalSpeed)
        {
            EXPECT_EQ(v[5] != 0 ? F(v[5] + 50) : 0.0f, s.rotationalSpeed[i]) << at;
        }
        if (m.axis)
        {
            EXPECT_EQ(v[6] != 0 ? V(v[6] + 60) : ParticleStorage::kDefaultAxisOfRotation, s.axisOfRotation[i]) << at;
        }
        EXPECT_EQ(F(v[7] + 70), s.size[i]) << at;
        EXPECT_EQ(ColorRGBA32(uint8_t(v[8]), uint8_t(v[8] + 1), uint8_t(v[8] + 2), uint8_t(v[8] + 3)), s.color[i]) << at;
        EXPECT_EQ(v[9] + 80, s.randomSeed[i]) << at;
        EXPECT_EQ(F(v[10] + 90), s.startLifetime[i]) << at;
        for (int k = 0; k < m.accumulators; ++k)
            EXPECT_EQ(v[11 + k] != 0 ? F(v[11 + k] + 100 + uint32_t(k)) : 0.0f, s.emitAccumulator[k][i]) << at;
    }
}

// A storage through growth, shrinking, reserving and swaps, with optional
// arrays switched on between growths (they start with storage of their own
// and join the shared block when it next grows), keeps every value.
TEST(ParticleStorageTest, ValuesSurviveGrowthWhileOptionalArraysAreSwitchedOn)
{
    struct Step
    {
        const char* name;
        std::function<void(ParticleStorage&, Model&)> apply;
    };
    auto resize = [](size_t n) {
        return [n](ParticleStorage& s, Model& m) {
            const size_t old = m.values[0].size();
            s.array_resize(n);
            ResizeModel(m, n);
            if (m.rotationalSpeed || m.axis || m.accumulators > 0)
            {
                for (size_t i = old; i < n; ++i)
                {
                    if (m.rotationalSpeed)
                    {
                        EXPECT_EQ(0.0f, s.rotationalSpeed[i]) << "new rotational speed " << i;
                    }
                    if (m.axis)
                    {
                        EXPECT_EQ(ParticleStorage::kDefaultAxisOfRotation, s.axisOfRotation[i]) << "new axis " << i;
                    }
                    for (int k = 0; k < m.accumulators; ++k)
                        EXPECT_EQ(0.0f, s.emitAccumulator[k][i]) << "new accumulator " << i;
                }
            }
            for (size_t i = old; i < n; ++i)
                WriteParticle(s, m, i, uint32_t(1000 * n + i + 1));
        };
    };
    const Step steps[] = {
        {"grown to 5", resize(5)},
        {"rotational speed on", [](ParticleStorage& s, Model& m) { s.SetUsesRotationalSpeed(); m.rotationalSpeed = true; SwitchOn(m, kRotationalSpeed); }},
        {"grown to 6", resize(6)},
        {"grown to 40", resize(40)},
        {"axes on", [](ParticleStorage& s, Model& m) { s.SetUsesAxisOfRotation(); m.axis = true; SwitchOn(m, kAxis); }},
        {"shrunk to 3", resize(3)},
        {"grown to 41", resize(41)},
        {"one accumulator on", [](ParticleStorage& s, Model& m) { s.SetUsesEmitAccumulator(1); m.accumulators = 1; SwitchOn(m, kAccumulator); }},
        {"reserved 200", [](ParticleStorage& s, Model&) { s.array_reserve(200); }},
        {"swapped", [](ParticleStorage& s, Model& m) {
             s.element_swap(0, 40);
             for (std::vector<uint32_t>& v : m.values)
                 std::swap(v[0], v[40]);
         }},
        {"two accumulators on", [](ParticleStorage& s, Model& m) { s.SetUsesEmitAccumulator(2); m.accumulators = 2; SwitchOn(m, kAccumulator + 1); }},
        {"grown to 300", resize(300)},
        {"assigned", [](ParticleStorage& s, Model& m) {
             s.element_assign(7, 299);
             for (std::vector<uint32_t>& v : m.values)
                 v[7] = v[299];
         }},
        {"cleared", resize(0)},
        {"grown to 2", resize(2)},
    };
    ParticleStorage storage;
    Model model;
    ResizeModel(model, 0);
    for (const Step& step : steps)
    {
        step.apply(storage, model);
        ExpectMatches(storage, model, step.name);
        if (HasFatalFailure())
            return;
    }
}

// The arrays every step reads lie one after another, so a walk over many
// systems reads a system's particles from one or two pages.
TEST(ParticleStorageTest, TheStepsArraysLieTogether)
{
    ParticleStorage storage;
    storage.array_resize(100);
    const char* position = reinterpret_cast<const char*>(storage.position.data());
    EXPECT_EQ(position + 1200, reinterpret_cast<const char*>(storage.velocity.data()));
    EXPECT_EQ(position + 2400, reinterpret_cast<const char*>(storage.lifetime.data()));

    // Emitting a particle at a time grows the block by half again, not by one.
    ParticleStorage emitting;
    size_t moves = 0;
    const Vector3f* last = nullptr;
    for (size_t n = 1; n <= 1000; ++n)
    {
        emitting.array_resize(n);
        moves += emitting.position.data() != last ? 1 : 0;
        last = emitting.position.data();
    }
    EXPECT_LE(moves, 20u);
}
}
