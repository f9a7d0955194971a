/*
 * Answers text measuring, text drawing and cursor queries for callers that know a font only by
 * instance id. Size, drawing and cursor requests go through LayOut, which turns the request into a
 * cache lookup, and the answer is then read from the cached entry. The entry belongs to the cache,
 * so the methods here use it within the call and keep no pointer to it. Width fitting and font
 * metrics skip the layout and ask the font directly. The single service object has no fields of
 * its own.
 */
#include "Runtime/TextRendering/TextRenderingService.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/GfxDevice/Batching/DrawUtil.h"
#include "Runtime/GfxDevice/Device/GfxDevice.h"
#include "Runtime/GfxDevice/Device/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Shaders/ShaderPropertyName.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPassServices.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUILayer.h"
#include "Runtime/TextRendering/TextMeshCache.h"

namespace TextRenderingPrivate
{
namespace
{
// Id 0 gives null without a lookup. An id whose object is gone or isn't a font is expected to come
// back null too, so callers test the result before using it.
Font* ResolveFont(int instanceID)
{
    return instanceID != 0 ? ObjectCast<Font>(Object::IDToPointer(instanceID)) : nullptr;
}

// Measuring goes through the shared text-mesh cache, so drawing the same
// text with the same settings right after reuses the layout.
// The cached layout of a text for a service request; null when the request
// names a font that is gone or no font could lay it out.
const CachedTextMesh* LayOut(const uint16_t* text, int length, const TextRendering::TextLayoutRequest& request)
{
    TextMeshRequest r;
    r.font = ResolveFont(request.font);
    // Id 0 goes on to the cache as a null font, while a nonzero id that doesn't resolve stops
    // here. Without this test the two cases would look the same to the cache.
    if (request.font != 0 && r.font == nullptr)
        return nullptr;
    r.anchor = request.anchor;
    r.alignment = request.alignment;
    r.wrapWidth = request.wrapWidth;
    r.tabSize = request.tabSize;
    r.lineSpacing = request.lineSpacing;
    r.richText = request.richText;
    r.pixelCorrect = request.pixelCorrect;
    r.color = request.color;
    r.fontSize = request.fontSize;
    r.style = request.style;
    // A length of zero or less is passed as a null text of length 0, so the cache never gets a
    // negative length, nor a text pointer without characters.
    const CachedTextMesh* entry = GetCachedTextMesh(length > 0 ? text : nullptr, std::max(length, 0), r);
    // An entry can exist without a font having laid it out; its font id is then 0 and callers get
    // null, the same as for no entry.
    return entry != nullptr && entry->font != 0 ? entry : nullptr;
}

// Measuring goes through the shared text-mesh cache, so drawing the same
// text with the same settings right after reuses the layout.
class TextRenderingService : public TextRendering::ITextRendering
{
public:
    // On false, size is left as the caller had it.
    bool GetTextSize(const uint16_t* text, int length, const TextRendering::TextLayoutRequest& request,
                     Vector2f& size) override
    {
        const CachedTextMesh* entry = LayOut(text, length, request);
        if (entry == nullptr)
            return false;
        size = Vector2f(entry->textRect.width, entry->textRect.height);
        return true;
    }

    // Returns true only when the draw loop was reached. Text without vertices, such as an empty
    // string, gives false just as a missing font or device does, so false doesn't always mean an
    // error. The colour and glyph texture set here stay on the caller's material afterwards.
    bool DrawText(const uint16_t* text, int length, const TextRendering::TextLayoutRequest& request, const Rectf& rect,
                  Object& material) override
    {
        const CachedTextMesh* entry = LayOut(text, length, request);
        Mesh* mesh = entry != nullptr ? static_cast<Mesh*>(entry->mesh) : nullptr;
        // The font comes from the entry and not from the request, whose id may be 0; the glyph
        // texture must belong to the font that made the layout.
        const Font* font = entry != nullptr ? ResolveFont(entry->font) : nullptr;
        Orvix::Material* target = ObjectCast<Orvix::Material>(&material);
        if (mesh == nullptr || mesh->GetVertexCount() == 0 || font == nullptr || target == nullptr ||
            !IsGfxDevicePresent())
            return false;
        // The requested colour already went into the layout through LayOut, so the material's own
        // colour is set to plain white.
        target->SetColor(FastPropertyName::Intern("_Color"), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
        if (Texture* glyphs = font->GetTexture())
            target->SetTexture(FastPropertyName::Intern("_MainTex"), glyphs);
        GfxDevice& device = GetGfxDevice();
        // Both matrices are read before they are replaced and put back after the last pass. An
        // early return added between the two points would leave the text's offset in the device.
        Matrix4x4f view, world;
        device.GetViewMatrix(view);
        device.GetWorldMatrix(world);
        const Vector2f origin = GetTextOffset(*entry, rect);
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
        device.SetViewMatrix(translation);
        device.SetWorldMatrix(Matrix4x4f());
        const int passes = GetMaterialPassCountOf(*target);
        for (int pass = 0; pass < passes; ++pass)
        {
            // A pass that yields no vertex bindings is skipped and the remaining ones still draw.
            // Each pass draws submesh 0 only.
            if (const VertexInputBindings* bindings = SetMaterialPassOf(*target, pass))
                DrawMeshSubmesh(*bindings, *mesh, 0, nullptr);
        }
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        return true;
    }

    void DrawGUITexture(const Rectf& screenRect, int texture, int leftBorder, int rightBorder, int topBorder,
                        int bottomBorder, const ColorRGBA32& color, Object* material) override
    {
        // The namespace has to be spelled out: inside the class the plain name finds this member
        // and hides the free function. The same holds for the two cursor methods below.
        TextRenderingPrivate::DrawGUITexture(screenRect, ObjectCast<Texture>(Object::IDToPointer(texture)), leftBorder,
                                             rightBorder, topBorder, bottomBorder, color,
                                             material != nullptr ? ObjectCast<Orvix::Material>(material) : nullptr);
    }

    bool GetCursorPosition(const uint16_t* text, int length, const TextRendering::TextLayoutRequest& request,
                           const Rectf& rect, int index, Vector2f& position) override
    {
        const CachedTextMesh* entry = LayOut(text, length, request);
        if (entry == nullptr)
            return false;
        position = TextRenderingPrivate::GetCursorPosition(*entry, rect, index);
        return true;
    }

    bool GetCursorIndex(const uint16_t* text, int length, const TextRendering::TextLayoutRequest& request,
                        const Rectf& rect, const Vector2f& point, int& index) override
    {
        const CachedTextMesh* entry = LayOut(text, length, request);
        if (entry == nullptr)
            return false;
        index = TextRenderingPrivate::GetCursorIndex(*entry, rect, point);
        return true;
    }

    // Whole glyph advances from the start; a character without a glyph
    // (advance 0) cannot be measured and gives -1.
    int GetNumCharactersThatFitWithinWidth(int font, const uint16_t* text, int length, float width, int fontSize,
                                           int fontStyle) override
    {
        // Font 0 means the default font here, whereas GetFontMetrics answers false for it. A
        // missing font, null text or empty length gives 0, the same answer as a first character
        // that is too wide.
        Font* resolved = font != 0 ? ResolveFont(font) : GetDefaultFont();
        if (resolved == nullptr || text == nullptr || length <= 0)
            return 0;
        // Without a texture the glyphs are missing and measure 0.
        (void)resolved->RequestCharactersInTexture(text, length, fontSize, fontStyle);
        float sum = 0.0f;
        for (int i = 0; i < length; ++i)
        {
            const float advance = resolved->GetCharacterWidth(text[i], fontSize, fontStyle);
            if (advance == 0.0f)
                return -1;
            sum += advance;
            // A sum equal to the width still fits. With advances of 10 each and a width of 25 the
            // sums run 10, 20, 30, so the loop stops at i = 2 and returns 2. Characters past that
            // point are not looked at, so a missing glyph there doesn't give -1.
            if (sum > width)
                return i;
        }
        return length;
    }

    bool GetFontMetrics(int font, float& lineSpacing, int& fontSize) override
    {
        const Font* f = ResolveFont(font);
        if (f == nullptr)
            return false;
        lineSpacing = f->GetLineSpacing();
        fontSize = f->GetFontSize();
        return true;
    }

    int GetBuiltinDefaultFont() override
    {
        // Returns 0 when there is no default font, which the other methods take as "no font
        // named".
        const Font* font = GetDefaultFont();
        return font != nullptr ? font->GetInstanceID() : 0;
    }
};

// The module installs and later uninstalls the service by this object's address, so it has to stay
// one object for the whole run.
TextRenderingService s_Service;
}

TextRendering::ITextRendering& GetTextRenderingService()
{
    return s_Service;
}
}
