#include "Runtime/Camera/LightSprites.h"

namespace
{
LightSpriteRegistry s_Default;
LightSpriteRegistry* s_Registry = &s_Default;
}

void SetLightSpriteRegistry(LightSpriteRegistry* registry)
{
    s_Registry = registry != nullptr ? registry : &s_Default;
}

LightSpriteRegistry& GetLightSpriteRegistry()
{
    return *s_Registry;
}
