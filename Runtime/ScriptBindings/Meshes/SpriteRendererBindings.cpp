// Internal calls of OrvixEngine.SpriteRenderer: its sprite and its colour.

#include "Runtime/Meshes/Renderers/SpriteRenderer.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Textures/Texture/Sprite.h"

// The sprite is held as a PPtr, so the getter dereferences it before asking for the managed
// object, and the setter wraps the cast native sprite in a new PPtr. The colour crosses by
// pointer, through the _REF forms.
ORVIX_BINDING_GET(SpriteRenderer, SpriteRenderer_CUSTOM_GetSprite_INTERNAL, ScriptingRef<Sprite>,
                  ObjectToScriptingObject(native->GetSprite().Dereference()))
ORVIX_BINDING_SET(SpriteRenderer, SpriteRenderer_CUSTOM_SetSprite_INTERNAL, ScriptingRef<Sprite>,
                  native->SetSprite(PPtr<Sprite>(ObjectCast<Sprite>(ScriptingObjectToObject(value)))))
ORVIX_BINDING_GET_REF(SpriteRenderer, SpriteRenderer_CUSTOM_INTERNAL_get_color, ColorRGBAf, native->GetColor())
ORVIX_BINDING_SET_REF(SpriteRenderer, SpriteRenderer_CUSTOM_INTERNAL_set_color, ColorRGBAf, native->SetColor(*value))

void RegisterInternalCalls_OrvixEngineSpriteRenderer()
{
    // Static, so the entries stay valid after registration returns. The names, with their
    // _INTERNAL suffix or INTERNAL_ prefix, must match the managed declarations exactly.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.SpriteRenderer::GetSprite_INTERNAL", &SpriteRenderer_CUSTOM_GetSprite_INTERNAL),
        BindInternalCall("OrvixEngine.SpriteRenderer::SetSprite_INTERNAL", &SpriteRenderer_CUSTOM_SetSprite_INTERNAL),
        BindInternalCall("OrvixEngine.SpriteRenderer::INTERNAL_get_color", &SpriteRenderer_CUSTOM_INTERNAL_get_color),
        BindInternalCall("OrvixEngine.SpriteRenderer::INTERNAL_set_color", &SpriteRenderer_CUSTOM_INTERNAL_set_color),
    };
    // Dividing the table's size by that of one entry gives the count, here 4.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
