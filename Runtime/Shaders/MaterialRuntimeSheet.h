#pragma once
#include <map>
#include <set>
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

// The values a material's draws read, keyed by interned property name. It
// stands where the shader language's property sheet will be: without
// shaders it declares nothing and holds what the saved properties and the
// setters put in. Names in the colour set are converted between gamma and
// linear space while the active colour space is linear.
class MaterialRuntimeSheet
{
public:
    struct TextureBinding
    {
        int textureInstanceID; // 0 for none
        Vector2f scale;
        Vector2f offset;

        TextureBinding() : textureInstanceID(0), scale(1.0f, 1.0f), offset(0.0f, 0.0f) {}
    };

    std::map<int, float> floats;
    std::map<int, Vector4f> vectors;
    std::set<int> colorNames;
    std::map<int, TextureBinding> textures;

    bool IsColor(int name) const { return colorNames.count(name) != 0; }
    bool HasProperty(int name) const
    {
        return floats.count(name) != 0 || vectors.count(name) != 0 || textures.count(name) != 0;
    }
};

// A colour as the runtime sheet holds it: r, g and b in linear space while
// the active colour space is linear, alpha as given; and back.
Vector4f ColorToRuntimeSpace(const ColorRGBAf& color);
ColorRGBAf ColorFromRuntimeSpace(const Vector4f& value);
