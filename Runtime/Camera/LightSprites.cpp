/*
 * The accessor asks the slot on each call and caches nothing.
 */
#include "Runtime/Camera/LightSprites.h"

ORVIX_DEFINE_NAMED_SERVICE_SLOT(LightSpriteRegistry, LightSpriteRegistry)

LightSpriteRegistry& GetLightSpriteRegistry()
{
    return GetLightSpriteRegistrySlot().Get();
}
