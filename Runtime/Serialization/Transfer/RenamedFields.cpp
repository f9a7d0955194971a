/*
 * Maps a type name and a current field name to the names that field had before, and owns the
 * single process-wide table of such entries. InitializeRenamedFields creates the table and feeds
 * it the built-in rows through Register, RegisterRenamedField adds further ones while the table
 * exists, and CleanupRenamedFields destroys it. Both queries go through Impl::Find, so they treat
 * null arguments and unknown fields alike. Nothing here takes a lock, so changes must not overlap
 * with lookups on other threads.
 */
#include "Runtime/Serialization/Transfer/RenamedFields.h"

#include <cstring>
#include <map>
#include <vector>

namespace
{
struct NameKey
{
    const char* typeName;
    const char* newName;
};

struct NameKeyLess
{
    // Orders by text, type name first, so equal names at different addresses are one key. For two
    // "Animation" keys c is 0 and the field names decide: "m_AnimateOnlyIfVisible" sorts before
    // "m_AnimatePhysics".
    bool operator()(const NameKey& a, const NameKey& b) const
    {
        int c = strcmp(a.typeName, b.typeName);
        return c != 0 ? c < 0 : strcmp(a.newName, b.newName) < 0;
    }
};
}

struct RenamedFieldTable::Impl
{
    // Keys and lists borrow their strings: each lookup reads the key text again, so it must
    // outlive the entry and stay unchanged.
    std::map<NameKey, std::vector<const char*>, NameKeyLess> names;

    // The result points into the map and is valid until Clear or destruction. Null names stop here
    // because strcmp cannot take them.
    const std::vector<const char*>* Find(const char* typeName, const char* newName) const
    {
        if (typeName == nullptr || newName == nullptr)
            return nullptr;
        auto it = names.find(NameKey{typeName, newName});
        return it != names.end() ? &it->second : nullptr;
    }
};

RenamedFieldTable::RenamedFieldTable() : m_Impl(new Impl) {}
RenamedFieldTable::~RenamedFieldTable() { delete m_Impl; }

void RenamedFieldTable::Register(const char* typeName, const char* oldName, const char* newName)
{
    if (typeName == nullptr || oldName == nullptr || newName == nullptr)
        return;
    // Creates an empty list the first time a field is seen. The null check has to come first, or a
    // null key would enter the map and break later comparisons.
    std::vector<const char*>& former = m_Impl->names[NameKey{typeName, newName}];
    for (const char* existing : former)
    {
        if (strcmp(existing, oldName) == 0)
            return;
    }
    former.push_back(oldName);
}

// Matches direct registrations only: for ("MeshFilter", "m_Mesh"), "m_LodMesh" gives true and
// "m_Mesh" itself false. Chains are not followed, so a field renamed twice needs both old names
// registered under its current one.
bool RenamedFieldTable::IsFormerName(const char* typeName, const char* newName, const char* candidate) const
{
    const std::vector<const char*>* former = m_Impl->Find(typeName, newName);
    if (former == nullptr || candidate == nullptr)
        return false;
    for (const char* name : *former)
    {
        if (strcmp(name, candidate) == 0)
            return true;
    }
    return false;
}

int RenamedFieldTable::CountFormerNames(const char* typeName, const char* newName) const
{
    const std::vector<const char*>* former = m_Impl->Find(typeName, newName);
    return former ? static_cast<int>(former->size()) : 0;
}

void RenamedFieldTable::Clear()
{
    m_Impl->names.clear();
}

namespace
{
RenamedFieldTable* gRenamedFields = nullptr;

// The engine's renamed fields: (type, former name, current name).
const char* const kEngineRenamedFields[][3] = {
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PolygonCollider2D", "m_Poly", "m_Points"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders"},
};
}

void InitializeRenamedFields()
{
    // A repeated call keeps the existing table, and Register then skips the rows it already holds.
    if (gRenamedFields == nullptr)
        gRenamedFields = new RenamedFieldTable;
    for (const auto& entry : kEngineRenamedFields)
        gRenamedFields->Register(entry[0], entry[1], entry[2]);
}

void CleanupRenamedFields()
{
    delete gRenamedFields;
    // With the pointer null again, late registrations are ignored and a new start-up builds a
    // fresh table.
    gRenamedFields = nullptr;
}

const RenamedFieldTable* GetRenamedFieldRegistry()
{
    return gRenamedFields;
}

void RegisterRenamedField(const char* typeName, const char* oldName, const char* newName)
{
    if (gRenamedFields != nullptr)
        gRenamedFields->Register(typeName, oldName, newName);
}
