// Internal calls of OrvixEngine.Graphics that draw and blit textures and run
// command buffers at once.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/ShaderServices.h"
#include "Runtime/GfxDevice/Commands/RenderingCommandBuffer.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/ScriptBindings/Camera/ScriptingRenderHandles.h"
#include "Runtime/ScriptBindings/Textures/GraphicsDrawTextureArguments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/Textures/Blitting/BlitHelpers.h"
#include "Runtime/Textures/RenderTextures/RenderTexture.h"
#include "Runtime/Textures/Texture/Texture.h"

// Null or destroyed textures reach the GUI drawing, which reports them; a
// missing material draws with the built-in GUI texture material.
void Graphics_CUSTOM_DrawTexture(InternalDrawTextureArguments* args)
{
    // Both references in the record are resolved to native pointers here. The rectangles, borders
    // and colour go on as the record holds them, with no range check at this level.
    TextRenderingPrivate::DrawGUITexture(args->screenRect, ScriptingRef<Texture>(args->texture).Native(), args->sourceRect,
                                         args->leftBorder, args->rightBorder, args->topBorder, args->bottomBorder,
                                         args->color, ScriptingRef<Orvix::Material>(args->material).Native());
}

// The blit without a material: neither reference is tested, so a null source or destination
// reaches BlitWithMaterial as a null pointer.
void Graphics_CUSTOM_Blit(ScriptingRef<Texture> source, ScriptingRef<RenderTexture> destination)
{
    BlitWithMaterial(source.Native(), destination.Native());
}

// Of the three references the material alone is tested, because it is passed on by reference and
// needs an object behind it. Source and destination may be null on arrival at BlitMaterialPass.
void Graphics_CUSTOM_Internal_BlitMaterial(ScriptingRef<Texture> source, ScriptingRef<RenderTexture> destination,
                                           ScriptingRef<Orvix::Material> material, int pass, bool setTarget)
{
    Object* native = material.Native();
    if (native == nullptr)
    {
        // Logged, not raised: the script carries on after the call and nothing has been drawn.
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    BlitMaterialPass(source.Native(), destination.Native(), *native, pass,
                     setTarget, -1);
}

// The offsets travel as a flat run of floats, x then y for each element, so a script array of 4
// offsets becomes a count of 4 with 8 floats behind it.
void Graphics_CUSTOM_Internal_BlitMultiTap(ScriptingRef<Texture> source, ScriptingRef<RenderTexture> destination,
                                           ScriptingRef<Orvix::Material> material, ScriptingArrayOf<Vector2f> offsets)
{
    Object* native = material.Native();
    if (native == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    // Tested apart from the length: a null array is an error, while an empty one still reaches the
    // blit with a count of 0.
    if (offsets == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: offsets is null");
        return;
    }
    const int count = int(GetScriptingArrayLength(offsets));
    // An empty array has no element 0 to point at, hence the null. The pointer leads into the
    // script array itself, not to a copy.
    const float* pairs =
        count > 0 ? static_cast<const float*>(GetScriptingArrayElementPtr(offsets, 0, 2 * sizeof(float))) : nullptr;
    BlitMultiTapMaterial(source.Native(), destination.Native(), *native, count,
                         pairs, -1);
}

// Here a null argument raises an exception in the script, unlike the material blits above, which
// log and return.
void Graphics_CUSTOM_ExecuteCommandBuffer(ScriptingCommandBuffer buffer)
{
    if (buffer == nullptr)
    {
        RaiseNullException("GetRef");
        return;
    }
    RenderingCommandBuffer* native = buffer.RecordOrRaise();
    if (native == nullptr)
        return;
    // The commands run before this call returns, with the global shader properties as their
    // starting set.
    native->Execute(GetShaderServices().GetGlobalProperties());
    // Released after the run, not before, since the commands may still use the temporaries while
    // they execute.
    native->ReleaseTemporaries();
}

// Ties the managed method names to the functions above. A new call needs its function and one
// entry here; the count follows from the array size.
void RegisterInternalCalls_OrvixEngineGraphicsBlit()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Graphics::DrawTexture", &Graphics_CUSTOM_DrawTexture),
        BindInternalCall("OrvixEngine.Graphics::Blit", &Graphics_CUSTOM_Blit),
        BindInternalCall("OrvixEngine.Graphics::Internal_BlitMaterial", &Graphics_CUSTOM_Internal_BlitMaterial),
        BindInternalCall("OrvixEngine.Graphics::Internal_BlitMultiTap", &Graphics_CUSTOM_Internal_BlitMultiTap),
        BindInternalCall("OrvixEngine.Graphics::ExecuteCommandBuffer", &Graphics_CUSTOM_ExecuteCommandBuffer),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
