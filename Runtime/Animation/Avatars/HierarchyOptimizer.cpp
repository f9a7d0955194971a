/*
 * Switches a character between a full bone hierarchy and a flattened one, and records the current
 * form on its Animator. Optimizing detaches the skinned meshes from their bones, moves skeleton
 * transforms up under the avatar root and destroys objects that nothing needs. Deoptimizing
 * recreates or reuses bones from the avatar's path table, then reconnects the meshes through bone
 * name hashes. Both start with FindCharacter and change nothing when it refuses, for instance
 * because the character already has the wanted form.
 */
#include "Runtime/Animation/Avatars/HierarchyOptimizer.h"

#include <map>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Kernel/Avatar/AvatarRecords.h"
#include "Runtime/Animation/Kernel/Skeleton/Skeleton.h"
#include "Runtime/Core/Utilities/Hashing/CRC32.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectCreation.h"
#include "Runtime/Scene/GameObject/GameObjectLookup.h"
#include "Runtime/Scene/Lifecycle/DestroyObject.h"
#include "Runtime/Scene/Transform/Transform.h"

namespace
{
// Borrowed pointers, complete only when FindCharacter returns true; after a refusal some may be
// set and others null.
struct Character
{
    Animator* animator = nullptr;
    Transform* root = nullptr;
    const trovel::AvatarConstant* constant = nullptr;
    const Avatar* avatar = nullptr;
};

// The character's parts when its Animator has a valid avatar with a skeleton and the form is `hierarchy`.
bool FindCharacter(Orvix::GameObject& go, bool hierarchy, Character& c)
{
    c.animator = static_cast<Animator*>(go.QueryComponentByType(Animator::kClassID));
    if (c.animator == nullptr || c.animator->GetHasTransformHierarchy() != hierarchy)
        return false;
    c.avatar = c.animator->GetAvatar();
    // The order matters: the avatar must exist and be valid before its asset is dereferenced.
    if (c.avatar == nullptr || !c.avatar->IsValid() || c.avatar->GetAsset()->m_AvatarSkeleton.IsNull())
        return false;
    c.constant = c.avatar->GetAsset();
    c.root = c.animator->GetAvatarRoot();
    return c.root != nullptr;
}

std::vector<SkinnedMeshRenderer*> SkinnedMeshesBelow(Orvix::GameObject& go)
{
    dynamic_array<Orvix::Component*> found;
    GetComponentsInChildrenDerived(go, SkinnedMeshRenderer::kClassID, found);
    std::vector<SkinnedMeshRenderer*> renderers;
    for (Orvix::Component* component : found)
        renderers.push_back(static_cast<SkinnedMeshRenderer*>(component));
    return renderers;
}

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Hashes the full path in one go, which gives the same value as building it name by name with
// PathHashAppend.
uint32_t PathHash(const EngineString& path)
{
    return ComputeCRC32(path.c_str(), path.size());
}

// Transforms below the root whose path is no skeleton node; their subtrees are not visited.
void CollectForeign(Transform& transform, const Transform& root, const trovel::Skeleton& skeleton,
                    std::vector<Transform*>& foreign)
{
    // Paths are taken relative to the avatar root, so node IDs hashed from a higher ancestor would
    // not match here.
    if (trovel::SkeletonFindNode(&skeleton, PathHash(transform.GetPathFrom(&root))) == -1)
    {
        foreign.push_back(&transform);
        return;
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectForeign(transform.GetChild(i), root, skeleton, foreign);
}

bool Contains(const std::vector<Transform*>& list, const Transform* transform)
{
    for (const Transform* t : list)
        if (t == transform)
            return true;
    return false;
}

// Moves every skeleton transform below `parent` directly under the root, depth first.
void Flatten(Transform& parent, Transform& root, const std::vector<Transform*>& foreign)
{
    size_t i = 0;
    // The index advances only past a child that stays. With children A, B, C and B foreign, A
    // leaves and B slides to 0; B is skipped, and C is then found at 1.
    while (i < parent.GetChildrenCount())
    {
        Transform& child = parent.GetChild(i);
        if (Contains(foreign, &child))
        {
            ++i;
            continue;
        }
        // Keeping the world position means the flattened bones do not move in the scene. The child
        // leaves before its own children are visited, and they are still attached to it at that
        // point.
        child.SetParent(&root, kWorldPositionStays);
        Flatten(child, root, foreign);
    }
}

void CollectPreOrder(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectPreOrder(transform.GetChild(i), out);
}

// A node without a path entry sits at the empty path: the root itself, as node 0 does.
Transform* TransformAtNode(Transform& root, const Avatar& avatar, const trovel::Skeleton& skeleton, uint32_t hash)
{
    // Null stands both for a hash that is no skeleton node and for a node whose transform is not
    // in the scene.
    if (trovel::SkeletonFindNode(&skeleton, hash) == -1)
        return nullptr;
    const std::map<uint32_t, EngineString>::const_iterator path = avatar.GetTOS().find(hash);
    return root.Find(path != avatar.GetTOS().end() ? path->second.c_str() : "");
}
}

void OptimizeTransformHierarchy(Orvix::GameObject& go, const std::vector<std::string>& exposedPaths)
{
    Character c;
    if (!FindCharacter(go, true, c))
        return;
    const trovel::Skeleton& skeleton = *c.constant->m_AvatarSkeleton;

    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(c.root->GetGameObject()))
    {
        // The renderer takes over its root bone's placement while the reference still exists; it
        // is cleared just below, and the bone may be destroyed later on.
        if (Transform* bone = renderer->GetRootBone())
            renderer->GetGameObject().GetTransform().SetPositionAndRotation(bone->GetPosition(), bone->GetRotation());
        renderer->SetRootBone(PPtr<Transform>());
        renderer->SetBones(std::vector<PPtr<Transform> >());
    }

    std::vector<Transform*> foreign;
    CollectForeign(*c.root, *c.root, skeleton, foreign);
    // A snapshot is needed because Flatten adds transforms to the root's child list while the loop
    // runs.
    std::vector<Transform*> rootChildren;
    for (size_t i = 0; i < c.root->GetChildrenCount(); ++i)
        rootChildren.push_back(&c.root->GetChild(i));
    for (Transform* child : rootChildren)
        Flatten(*child, *c.root, foreign);

    std::vector<Transform*> all;
    CollectPreOrder(go.GetTransform(), all);
    std::map<const Transform*, bool> keep;
    // Every game object has a Transform, so a count above one means it carries something else
    // worth keeping.
    for (Transform* t : all)
        keep[t] = t->GetGameObject().GetComponentCount() > 1;
    // Bones have lost their parent chain by now, so "Hips/Spine/Head" is looked up simply as
    // "Head".
    for (const std::string& path : exposedPaths)
        if (Transform* exposed = go.GetTransform().Find(LastComponent(path).c_str()))
            keep[exposed] = true;
    // Walking the pre-order list backwards reaches children before parents, so one pass carries a
    // mark all the way up. Parents outside the list, above the game object, are ignored.
    for (size_t i = all.size(); i-- > 0;)
        if (keep[all[i]] && all[i]->GetParent() != nullptr && keep.count(all[i]->GetParent()) != 0)
            keep[all[i]->GetParent()] = true;
    // Backwards again, so children are destroyed before their parents. Since marks were carried
    // upwards first, no destroyed object still has a kept one below it.
    for (size_t i = all.size(); i-- > 0;)
        if (!keep[all[i]])
            DestroyObjectWithChecks(&all[i]->GetGameObject());

    // Set last, so the hierarchy is already flat when the flag says so; a second call then stops
    // in FindCharacter.
    c.animator->SetHasTransformHierarchy(false);
}

void DeoptimizeTransformHierarchy(Orvix::GameObject& go)
{
    Character c;
    if (!FindCharacter(go, false, c))
        return;
    const trovel::Skeleton& skeleton = *c.constant->m_AvatarSkeleton;
    const trovel::SkeletonPose* defaults = c.constant->m_DefaultPose.Get();
    // Node 0 is the avatar root and already exists. Parents precede their children, so a bone's
    // parent is in place by the time its path is looked up.
    for (uint32_t i = 1; i < skeleton.m_Count; ++i)
    {
        const std::map<uint32_t, EngineString>::const_iterator entry = c.avatar->GetTOS().find(skeleton.m_ID[i]);
        const std::string path = entry != c.avatar->GetTOS().end() ? entry->second.c_str() : "";
        const std::string name = LastComponent(path);
        // Bones that survived optimizing are reused, found by name at any depth, so the components
        // on them are kept.
        Transform* bone = c.root->FindDescendantByName(name.c_str());
        if (bone == nullptr)
            bone = &CreateGameObjectWithComponents(name.c_str(), true, 0, "Transform", nullptr)->GetTransform();
        const size_t slash = path.rfind('/');
        // For "Hips/Spine/Head" the parent is found at "Hips/Spine"; a path without a slash
        // belongs directly under the root.
        Transform* parent = slash == std::string::npos ? c.root : c.root->Find(path.substr(0, slash).c_str());
        bone->SetParent(parent, kWorldPositionStays);
        // Without a default pose, or with one shorter than the skeleton, the bone keeps the world
        // placement it had before it was reparented.
        if (defaults != nullptr && i < defaults->m_Count)
        {
            const trovel::xform& x = defaults->m_X[i];
            bone->SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
            bone->SetLocalRotation(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
            bone->SetLocalScale(Vector3f(x.s.x, x.s.y, x.s.z));
        }
        bone->UpdateScaleKind();
    }

    // Runs after all bones are in place, because TransformAtNode finds them by their full path.
    for (SkinnedMeshRenderer* renderer : SkinnedMeshesBelow(c.root->GetGameObject()))
    {
        Mesh* mesh = renderer->GetMesh();
        // A hash of 0 is treated as no root bone, as is a missing mesh.
        const uint32_t rootHash = mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
        Transform* rootBone = rootHash != 0 ? TransformAtNode(*c.root, *c.avatar, skeleton, rootHash) : nullptr;
        // A renderer is not made its own root bone; in that case its reference stays as it was.
        if (rootBone != &renderer->GetGameObject().GetTransform())
            renderer->SetRootBone(PPtr<Transform>(rootBone));
        if (mesh == nullptr)
            continue;
        std::vector<PPtr<Transform> > bones;
        // An unresolved bone is added as a null entry instead of being skipped, so the list stays
        // aligned with the mesh's bone indices.
        for (uint32_t hash : mesh->GetBoneNameHashes())
            bones.push_back(PPtr<Transform>(TransformAtNode(*c.root, *c.avatar, skeleton, hash)));
        renderer->SetBones(bones);
    }

    c.animator->SetHasTransformHierarchy(true);
}
