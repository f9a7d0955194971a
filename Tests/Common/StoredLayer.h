#pragma once
// Gives a game object a layer that the setter refuses but a damaged file can
// hold: its stored form with the layer word replaced, read back in place,
// then the layer-change message its components get at load.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/ObjectCopy.h"

inline void LoadStoredLayer(Orvix::GameObject& go, uint32_t layer)
{
    dynamic_array<uint8_t> bytes;
    dynamic_array<uint8_t> flipped;
    go.SetLayer(1);
    ASSERT_TRUE(WriteObjectToVector(go, flipped, 0));
    go.SetLayer(0);
    ASSERT_TRUE(WriteObjectToVector(go, bytes, 0));
    ASSERT_EQ(bytes.size(), flipped.size());
    // The layer word is where the low bit differs (little-endian words).
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == flipped[at])
        ++at;
    ASSERT_LE(at + sizeof(layer), bytes.size());
    std::memcpy(bytes.data() + at, &layer, sizeof(layer));
    ASSERT_TRUE(ReadObjectFromVector(go, bytes, 0));
    ASSERT_EQ(layer, go.GetLayer());
    go.SendMessage(kOnLayersChanged);
}
