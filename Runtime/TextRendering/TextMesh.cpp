/*
 * Builds a text component's mesh in local space and hands it to the MeshRenderer on the same game
 * object. A setter that sees a new value calls UpdateTextMesh, which asks the text mesh cache for
 * a laid out mesh, copies it transformed into the component's own mesh and assigns that to the
 * renderer. ApplyFontMaterial connects mesh and font material when the object loads or a component
 * is added. When glyph positions change, RefreshAllTextMeshes has to empty the cache before it
 * rebuilds the live components, which a shared counter lets it skip when there are none.
 */
#include "Runtime/TextRendering/TextMesh.h"

#include <atomic>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Renderers/MeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/TextRendering/TextMeshCache.h"

namespace TextRenderingPrivate
{
namespace
{
Object* TextMeshFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<TextMesh>(label);
}

// The message data is not needed: ApplyFontMaterial looks the renderer up again, so one that
// arrives after the text can still be connected.
void HandleTextMeshComponentAdded(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->ApplyFontMaterial();
}

// Looks for exactly MeshRenderer, so a renderer of a derived class does not count. The result is
// null without a game object or without such a renderer, and both callers accept that.
MeshRenderer* MeshRendererOf(const TextMesh& text)
{
    Orvix::GameObject* go = text.GetGameObjectPtr();
    return go != nullptr ? ObjectCast<MeshRenderer>(go->QueryComponentExactClassID(ClassID_MeshRenderer)) : nullptr;
}

}

namespace
{
// Text meshes alive now: a glyph texture rebuild looks for them only when there are any.
std::atomic<int> s_LiveTextMeshes(0);
}

TextMesh::TextMesh(MemLabelIdentifier label)
    : Orvix::Component(label), m_OffsetZ(0.0f), m_Alignment(0), m_Anchor(0), m_CharacterSize(1.0f), m_LineSpacing(1.0f),
      m_TabSize(4.0f), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255), m_RichText(true), m_Mesh(nullptr)
{
    // Balanced by the destructor. RefreshAllTextMeshes trusts a count of zero to mean there is
    // nothing to look for.
    ++s_LiveTextMeshes;
}

TextMesh::~TextMesh()
{
    --s_LiveTextMeshes;
}

void TextMesh::Reset()
{
    // Restores the placement and spacing values only; text, font, font size, style, colour and the
    // rich text flag keep what they hold. The mesh is not rebuilt here.
    Orvix::Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

// The names and their order are the saved layout, so a change here affects existing data. The text
// and the bool are followed by alignment, while anchor and alignment are 16 bits each and together
// fill four bytes. The generated mesh is left out because it can be rebuilt from these fields.
template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Orvix::Component::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kMetaFlagAlignBytes);
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText", kMetaFlagAlignBytes);
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
INSTANTIATE_OBJECT_TRANSFER(TextMesh)

void TextMesh::MainThreadCleanup()
{
    // The component owns this mesh, so it goes before the base class cleans up. Clearing the
    // pointer makes a second call harmless.
    if (m_Mesh != nullptr)
    {
        DestroySingleObject(m_Mesh);
        m_Mesh = nullptr;
    }
    Orvix::Component::MainThreadCleanup();
}

void TextMesh::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    Orvix::Component::OnCreatedOrLoaded(mode);
    Orvix::GameObject* go = GetGameObjectPtr();
    // A component on an inactive object, or without one, builds nothing at this point.
    if (go != nullptr && go->IsActiveInHierarchy())
    {
        ApplyFontMaterial();
        UpdateTextMesh();
    }
}

Mesh* TextMesh::GetOrCreateTextMeshMesh()
{
    // A failed creation leaves the pointer null, so the next call tries again; callers must be
    // ready for null.
    if (m_Mesh == nullptr)
    {
        m_Mesh = Mesh::Create();
        if (m_Mesh != nullptr)
            m_Mesh->SetHideFlags(kTextMeshHideFlags);
    }
    return m_Mesh;
}

Font* TextMesh::GetTextMeshFont() const
{
    // The reference is resolved on each call, so an unset or missing font falls through to the
    // default, which can itself be null.
    if (Font* font = m_Font)
        return font;
    return GetDefaultFont();
}

// Rebuilds the component's own mesh from the cached one. The cached mesh can be shared by several
// components with equal requests, so it is only read here; position, character size and depth go
// into the copy.
void TextMesh::UpdateTextMesh()
{
    Mesh* mesh = GetOrCreateTextMeshMesh();
    if (mesh == nullptr)
        return;
    Font* font = GetTextMeshFont();
    const std::vector<uint16_t> text = TextToUtf16(m_Text);
    const TextMeshRequest request = MakeTextMeshRequest(*this, font, false);
    // Gives empty text a valid address to pass along with its length of zero.
    const uint16_t none = 0;
    // The entry stays the cache's property and a flush deletes it, so nothing here keeps it after
    // the call.
    CachedTextMesh* entry = GetCachedTextMesh(text.empty() ? &none : text.data(), static_cast<int>(text.size()), request);

    Mesh* source = entry->mesh;
    // There is no source mesh when no font was found or the mesh could not be created; clearing
    // removes the previous text from view.
    if (source == nullptr)
        mesh->Clear(false);
    else
    {
        const float w = entry->textRect.width;
        const float h = entry->textRect.height;
        // The negative width and doubled height turn the rectangle placement into a pivot at the
        // origin. Columns 0, 1 and 2 give x of 0, -w/2 and -w, and rows 0, 1 and 2 give y of 0,
        // h/2 and h. For w 100, h 20 and anchor 4 that is (-50, 10); centre alignment then adds
        // 50, so x ends at 0.
        Vector2f offset = GetTextOffset(*entry, Rectf(0.0f, 0.0f, -w, 2.0f * h));
        if (m_Alignment == 1)
            offset.x += w * 0.5f;
        else if (m_Alignment == 2)
            offset.x += w;
        // With character size 2 and a pixel scale of 0.1, k is 0.2, and a vertex 10 pixels down
        // with no offset lands at y -2.
        const float k = m_CharacterSize * (font != nullptr ? font->GetPixelScale() : 1.0f);
        // (vx, vy, vz) lands at (k (vx + offset x), k (offset y - vy), k vz + offset z).
        Matrix4x4f translation, scale;
        translation.SetTranslate(Vector3f(offset.x * k, offset.y * k, m_OffsetZ));
        scale.SetScale(Vector3f(k, -k, k));
        const Matrix4x4f matrix = translation * scale;
        mesh->CopyTransformed(*source, matrix);
        // The copy keeps the source's boxes; renderers drawing a submesh cull with its box.
        AABB bounds;
        for (size_t s = 0; s < mesh->GetSubMeshCount(); ++s)
        {
            TransformAABB(source->GetSubMesh(s).localAABB, matrix, bounds);
            // Cannot refuse: s counts the mesh's own submeshes.
            (void)mesh->SetSubMeshBounds(s, bounds);
        }
        // The box of the whole mesh is transformed from the source as well, separately from the
        // submesh boxes above.
        TransformAABB(source->GetLocalAABB(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
    if (MeshRenderer* renderer = MeshRendererOf(*this))
        renderer->SetSharedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::ApplyFontMaterial()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActiveInHierarchy())
        return;
    MeshRenderer* renderer = MeshRendererOf(*this);
    if (renderer == nullptr)
        return;
    renderer->SetSharedMesh(PPtr<Mesh>(GetOrCreateTextMeshMesh()));
    // Only an empty first slot is filled. A material already assigned there stays, and a renderer
    // without slots gets none.
    if (renderer->GetMaterialCount() > 0 && renderer->GetMaterial(0).IsNull())
    {
        Font* font = GetTextMeshFont();
        if (font != nullptr)
            renderer->SetMaterial(font->m_DefaultMaterial, 0);
    }
}

void TextMesh::SetText(const EngineString& text)
{
    // An unchanged text returns before any layout or mesh copy.
    if (text == m_Text)
        return;
    m_Text = text;
    UpdateTextMesh();
}

void TextMesh::SetFont(int fontInstanceID)
{
    // Comparing instance IDs settles whether the font changed without resolving either reference.
    if (m_Font.GetInstanceID() == fontInstanceID)
        return;
    m_Font.SetInstanceID(fontInstanceID);
    UpdateTextMesh();
}

// Defines a setter that stores a changed value and rebuilds at once, so several changes in a row
// cost one rebuild each.
#define ORVIX_TEXT_MESH_SETTER(Function, Type, Field) \
    void TextMesh::Function(Type value)               \
    {                                                 \
        if (Field == value)                           \
            return;                                   \
        Field = value;                                \
        UpdateTextMesh();                             \
    }
ORVIX_TEXT_MESH_SETTER(SetOffsetZ, float, m_OffsetZ)
ORVIX_TEXT_MESH_SETTER(SetCharacterSize, float, m_CharacterSize)
ORVIX_TEXT_MESH_SETTER(SetLineSpacing, float, m_LineSpacing)
ORVIX_TEXT_MESH_SETTER(SetTabSize, float, m_TabSize)
ORVIX_TEXT_MESH_SETTER(SetFontSize, int, m_FontSize)
ORVIX_TEXT_MESH_SETTER(SetFontStyle, int, m_FontStyle)
ORVIX_TEXT_MESH_SETTER(SetRichText, bool, m_RichText)
ORVIX_TEXT_MESH_SETTER(SetColor, const ColorRGBA32&, m_Color)
#undef ORVIX_TEXT_MESH_SETTER

void TextMesh::SetAlignment(int value)
{
    if (m_Alignment == value)
        return;
    // The field is 16 bits wide, so the value is narrowed after the comparison with the full int.
    m_Alignment = static_cast<int16_t>(value);
    UpdateTextMesh();
}

void TextMesh::SetAnchor(int value)
{
    if (m_Anchor == value)
        return;
    m_Anchor = static_cast<int16_t>(value);
    UpdateTextMesh();
}

void RegisterClass_TextMesh()
{
    // The base class record has to exist before a class can be registered under it.
    if (Object::GetClassRecord(ClassID_Component) == nullptr)
        RegisterClassByID(ClassID_Component);
    Object::RegisterClass(ClassID_TextMesh, ClassID_Component, "TextMesh", sizeof(TextMesh), &TextMeshFactory, false, false);
}

void RefreshAllTextMeshes()
{
    // Must come before the updates: the cached meshes hold the old glyph positions, and equal
    // requests would otherwise get them back.
    FlushTextMeshCache();
    if (s_LiveTextMeshes.load() == 0)
        return;
    // By instance ID: a rebuild while one text mesh updates refreshes them
    // all again, and objects may go in between.
    dynamic_array<int> ids;
    Object::FindAllDerivedObjects(ClassID_TextMesh, &ids, false);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // An ID whose object has gone since the search gives null and is skipped.
        if (TextMesh* text = ObjectCast<TextMesh>(Object::IDToPointer(ids[i])))
            text->UpdateTextMesh();
    }
}

void InitializeClass_TextMesh()
{
    RegisterMessageHandler(ClassID_TextMesh, kOnDidAddComponent, &HandleTextMeshComponentAdded, ClassID_Component);
}
}
