#include "Runtime/TextRendering/TextRenderingService.h"

#include <vector>

#include "Runtime/Core/Managers/Interfaces/ITextRendering.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"

namespace TextRenderingPrivate
{
namespace
{
Font* ResolveFont(int instanceID)
{
    return instanceID != 0 ? ObjectCast<Font>(Object::IDToPointer(instanceID)) : nullptr;
}

// Measuring goes through the shared text-mesh cache, so drawing the same
// text with the same settings right after reuses the layout.
class TextRenderingService : public TextRendering::ITextRendering
{
public:
    bool GetTextSize(const char* text, const TextRendering::TextLayoutRequest& request, Vector2f& size) override
    {
        TextMeshRequest r;
        r.font = ResolveFont(request.font);
        if (request.font != 0 && r.font == nullptr)
            return false;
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
        const std::vector<uint16_t> units = TextToUtf16(EngineString(text != nullptr ? text : ""));
        const CachedTextMesh* entry =
            GetCachedTextMesh(units.empty() ? nullptr : units.data(), static_cast<int>(units.size()), r);
        if (entry == nullptr || entry->font == 0)
            return false;
        size = Vector2f(entry->textRect.width, entry->textRect.height);
        return true;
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
        const Font* font = GetDefaultFont();
        return font != nullptr ? font->GetInstanceID() : 0;
    }
};

TextRenderingService s_Service;
}

void InstallTextRenderingService()
{
    GetTextRenderingModuleSlot().Install(&s_Service);
}

void UninstallTextRenderingService(void*)
{
    GetTextRenderingModuleSlot().Uninstall(&s_Service);
}
}
