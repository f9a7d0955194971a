#include "Runtime/Scene/Lifecycle/LoadedLinksCheck.h"

#include <algorithm>
#include <utility>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/Word.h"
#include "Runtime/Scene/GameObject/Component.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"
#include "Runtime/Serialization/PersistentManager/AwakeFromLoadQueue.h"

// Game objects, components and transforms hold their links as plain
// pointers that every later walk follows without checking, so a batch read
// from a damaged file is made to hold together before anything wakes:
// - a component whose game object is none, or does not list it, is refused;
// - a game object's entries that are missing, of another owner or repeated
//   are dropped; a game object left without a Transform is refused with its
//   components (everything that places it reads the Transform);
// - a transform's children that are missing, refused, repeated or of another
//   parent are dropped; a parent that is refused or does not list the
//   transform is dropped; a parent chain that loops is cut.
// Refused objects leave the batch and are destroyed. Each object with a
// fault gets one error naming the file and the object. An object woken alone
// (time-sliced integration) only loses its broken links: what it links to
// may still wait to be integrated, so nothing is refused then.
//
// A well-formed batch costs one read-only walk over its objects and one down
// its hierarchy; only a batch with a fault runs the full check.
namespace
{
using Orvix::Component;
using Orvix::GameObject;

bool IsTransformClass(int classID)
{
    return classID == ClassID_Transform || classID == ClassID_RectTransform;
}

class LinksCheck
{
public:
    LinksCheck(const char* source, LoadedObjectQueue& queue, bool mayRefuse)
        : m_Source(source != nullptr && source[0] != '\0' ? source : "loaded data")
        , m_Queue(queue)
        , m_MayRefuse(mayRefuse)
        , m_Refused(kMemTempAlloc)
        , m_Listed(kMemTempAlloc)
    {
    }

    void Run()
    {
        if (HoldsTogether())
            return;
        if (m_MayRefuse)
            CheckComponents();
        CheckGameObjects();
        CheckTransforms();
        DestroyRefused();
    }

private:
    // A script object (a skin, a state behaviour) is a MonoBehaviour record
    // that belongs to no game object.
    static bool IsScriptObject(int classID) { return classID == ClassID_MonoBehaviour; }

    template<class Visit>
    void ForEachRecord(Visit visit)
    {
        for (int bucket = 0; bucket < LoadedObjectQueue::kBucketCount; ++bucket)
        {
            const dynamic_array<LoadedObjectQueue::Record>& records = m_Queue.GetBucket(bucket);
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i].object != nullptr)
                    visit(*records[i].object, records[i].classID);
        }
    }

    // Whether every link holds, without changing anything: one walk over the
    // batch and one down its hierarchy, so a well-formed load pays little.
    // Any doubt leaves the answer to the full check.
    bool HoldsTogether()
    {
        size_t transforms = 0, withParent = 0, listed = 0;
        bool holds = true;
        dynamic_array<const Transform*> pending(kMemTempAlloc); // the roots, then the walk's stack
        ForEachRecord([&](Object& object, int classID) {
            if (!holds)
                return;
            if (classID == ClassID_GameObject)
            {
                const GameObject& go = static_cast<GameObject&>(object);
                const GameObject::Container& entries = go.GetComponentContainerInternal();
                bool hasTransform = false;
                for (size_t i = 0; i < entries.size() && holds; ++i)
                {
                    holds = EntryFault(go, i) == nullptr;
                    hasTransform = hasTransform || IsTransformClass(entries[i].classID);
                }
                holds = holds && hasTransform;
                return;
            }
            if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
                return;
            const Component& component = static_cast<Component&>(object);
            const GameObject* owner = component.GetGameObjectPtr();
            if (owner == nullptr && IsScriptObject(classID))
                return;
            if (owner == nullptr || owner->GetComponentIndex(&component) < 0)
            {
                holds = false;
                return;
            }
            if (!IsTransformClass(classID))
                return;
            const Transform& transform = static_cast<const Transform&>(component);
            ++transforms;
            if (transform.GetParent() != nullptr)
                ++withParent;
            else
                pending.push_back(&transform);
            m_ChildListHasRepeats = HasRepeats(transform.GetChildrenInternal());
            for (size_t i = 0; i < transform.GetChildrenCount() && holds; ++i)
                holds = ChildFault(transform, i) == nullptr;
            listed += transform.GetChildrenCount();
        });
        // Every child names the parent that lists it, once: as many listed
        // children as transforms with a parent means each of those is listed
        // (a parent loaded earlier, outside the batch, makes the counts differ).
        if (!holds || listed != withParent)
            return false;
        // No loop: going down from the roots meets every transform.
        size_t met = 0;
        while (!pending.empty() && met <= transforms)
        {
            const Transform* transform = pending.back();
            pending.pop_back();
            ++met;
            for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                pending.push_back(&transform->GetChild(i));
        }
        return met == transforms;
    }

    bool IsRefused(const Object* object) const
    {
        return std::find(m_Refused.begin(), m_Refused.end(), object) != m_Refused.end();
    }

    void Refuse(Object& object, const char* reason)
    {
        if (IsRefused(&object))
            return;
        m_Refused.push_back(&object);
        const EngineString message = Format("'%s': %s '%s' (ID %d) is refused: %s", m_Source, object.GetClassName(),
                                            object.GetName(), object.GetInstanceID(), reason);
        ErrorString(message.c_str());
    }

    void ReportDropped(const Object& object, const EngineString& reasons)
    {
        const EngineString message = Format("'%s': %s '%s' (ID %d) loses links that do not hold:%s", m_Source,
                                            object.GetClassName(), object.GetName(), object.GetInstanceID(),
                                            reasons.c_str());
        ErrorString(message.c_str());
    }

    void CheckComponents()
    {
        ForEachRecord([this](Object& object, int classID) {
            if (classID == ClassID_GameObject || !Object::IsDerivedFromClassID(classID, ClassID_Component))
                return;
            Component& component = static_cast<Component&>(object);
            GameObject* owner = component.GetGameObjectPtr();
            if (owner == nullptr && IsScriptObject(classID))
                return;
            if (owner == nullptr)
                Refuse(component, "its game object is none");
            else if (owner->GetComponentIndex(&component) < 0)
                Refuse(component, "its game object does not list it");
        });
    }

    void CheckGameObjects()
    {
        ForEachRecord([this](Object& object, int classID) {
            if (classID != ClassID_GameObject)
                return;
            GameObject& go = static_cast<GameObject&>(object);
            GameObject::Container& entries = go.GetComponentContainerInternal();
            EngineString reasons;
            bool hasTransform = false;
            // `stored` numbers the entries as the file listed them.
            for (size_t i = 0, stored = 0; i < entries.size(); ++stored)
            {
                const char* fault = EntryFault(go, i);
                if (fault == nullptr)
                {
                    hasTransform = hasTransform || IsTransformClass(entries[i].classID);
                    ++i;
                    continue;
                }
                reasons += Format(" component entry %zu %s;", stored, fault);
                entries.erase(entries.begin() + i);
            }
            if (!reasons.empty())
                ReportDropped(go, reasons);
            if (!hasTransform && m_MayRefuse)
                RefuseGameObject(go);
        });
    }

    // Why entry `index` of `go` does not hold, or null when it does.
    const char* EntryFault(const GameObject& go, size_t index) const
    {
        const GameObject::Container& entries = go.GetComponentContainerInternal();
        const Component* component = entries[index].component;
        if (component == nullptr)
            return "is missing or not a component";
        if (IsRefused(component))
            return "is refused";
        if (component->GetGameObjectPtr() != &go)
            return "belongs to another game object";
        for (size_t j = 0; j < index; ++j)
            if (entries[j].component == component)
                return "repeats an earlier one";
        return nullptr;
    }

    void RefuseGameObject(GameObject& go)
    {
        Refuse(go, "it has no Transform");
        GameObject::Container& entries = go.GetComponentContainerInternal();
        for (size_t i = 0; i < entries.size(); ++i)
            Refuse(*entries[i].component, "its game object is refused");
        entries.clear();
    }

    void CheckTransforms()
    {
        ForEachRecord([this](Object& object, int classID) {
            if (IsTransformClass(classID) && !IsRefused(&object))
                CheckChildren(static_cast<Transform&>(object));
        });
        // Every child left names its parent: a transform is listed by its
        // parent when it is among them (or, for a parent loaded earlier, in
        // that parent's own list).
        std::sort(m_Listed.begin(), m_Listed.end());
        ForEachRecord([this](Object& object, int classID) {
            if (IsTransformClass(classID) && !IsRefused(&object))
                CheckParent(static_cast<Transform&>(object));
        });
        // Once every child names its parent, a loop is a loop of parents.
        ForEachRecord([this](Object& object, int classID) {
            if (IsTransformClass(classID) && !IsRefused(&object))
                CutParentLoop(static_cast<Transform&>(object));
        });
    }

    void CheckChildren(Transform& transform)
    {
        EngineString reasons;
        Transform::TransformList& children = transform.GetChildrenInternal();
        m_ChildListHasRepeats = HasRepeats(children);
        for (size_t i = 0, stored = 0; i < children.size(); ++stored)
        {
            const char* fault = ChildFault(transform, i);
            if (fault == nullptr)
            {
                m_Listed.push_back(children[i]);
                ++i;
                continue;
            }
            reasons += Format(" child %zu %s;", stored, fault);
            transform.RemoveChildAtIndex(i);
        }
        if (!reasons.empty())
            m_ChildReasons.push_back(std::make_pair(&transform, reasons));
    }

    bool IsListedByParent(const Transform& transform, const Transform& parent) const
    {
        if (std::binary_search(m_Listed.begin(), m_Listed.end(), &transform))
            return true;
        return parent.FindChildIndex(&transform) < parent.GetChildrenCount();
    }

    // Reports the transform's dropped children and parent in one error.
    void CheckParent(Transform& transform)
    {
        EngineString reasons;
        for (size_t i = 0; i < m_ChildReasons.size(); ++i)
            if (m_ChildReasons[i].first == &transform)
                reasons = m_ChildReasons[i].second;
        Transform* parent = transform.GetParent();
        if (parent != nullptr && IsRefused(parent))
        {
            reasons += " its parent is refused;";
            transform.SetParentInternal(nullptr);
        }
        else if (parent != nullptr && !IsListedByParent(transform, *parent))
        {
            reasons += " its parent does not list it;";
            transform.SetParentInternal(nullptr);
        }
        if (!reasons.empty())
            ReportDropped(transform, reasons);
    }

    const char* ChildFault(const Transform& transform, size_t index) const
    {
        const Transform::TransformList& children = transform.GetChildrenInternal();
        const Transform* child = children[index];
        if (child == nullptr)
            return "is missing or not a Transform";
        if (IsRefused(child))
            return "is refused";
        if (child->GetParent() != &transform)
            return "has another parent";
        if (m_ChildListHasRepeats)
            for (size_t j = 0; j < index; ++j)
                if (children[j] == child)
                    return "repeats an earlier one";
        return nullptr;
    }

    // Whether a child list names a child twice; a long list (a root with
    // thousands of children) is sorted in a copy rather than compared pairwise.
    static bool HasRepeats(const Transform::TransformList& children)
    {
        if (children.size() < 2)
            return false;
        if (children.size() <= 16)
        {
            for (size_t i = 1; i < children.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (children[i] == children[j])
                        return true;
            return false;
        }
        dynamic_array<const Transform*> sorted(kMemTempAlloc);
        sorted.assign(children.begin(), children.end());
        std::sort(sorted.begin(), sorted.end());
        return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    }

    // A node on the loop above `start`, or null when its chain ends.
    static Transform* FindLoopNode(Transform& start)
    {
        Transform* slow = &start;
        Transform* fast = &start;
        while (fast != nullptr && fast->GetParent() != nullptr)
        {
            slow = slow->GetParent();
            fast = fast->GetParent()->GetParent();
            if (slow == fast)
                return slow;
        }
        return nullptr;
    }

    void CutParentLoop(Transform& transform)
    {
        while (Transform* node = FindLoopNode(transform))
        {
            Transform* parent = node->GetParent();
            const size_t index = parent->FindChildIndex(node);
            if (index < parent->GetChildrenCount())
                parent->RemoveChildAtIndex(index);
            node->SetParentInternal(nullptr);
            ReportDropped(*node, EngineString(" its parent chain loops back to it;"));
        }
    }

    void DestroyRefused()
    {
        if (m_Refused.empty())
            return;
        m_Queue.Remove(m_Refused.data(), m_Refused.size());
        for (size_t i = 0; i < m_Refused.size(); ++i)
        {
            // Nothing that stays links to these any more; they link to nothing.
            if (m_Refused[i]->GetClassID() != ClassID_GameObject)
                static_cast<Component*>(m_Refused[i])->SetGameObjectInternal(nullptr);
            if (IsTransformClass(m_Refused[i]->GetClassID()))
            {
                Transform* transform = static_cast<Transform*>(m_Refused[i]);
                transform->GetChildrenInternal().clear();
                transform->SetParentInternal(nullptr);
            }
        }
        for (size_t i = 0; i < m_Refused.size(); ++i)
            DestroySingleObject(m_Refused[i]);
    }

    const char* m_Source;
    LoadedObjectQueue& m_Queue;
    bool m_MayRefuse; // false: broken links are dropped, no object is refused
    dynamic_array<Object*> m_Refused; // few: only damaged data fills it
    bool m_ChildListHasRepeats = false;
    dynamic_array<const Transform*> m_Listed; // the children kept, sorted before the parents are checked
    std::vector<std::pair<const Transform*, EngineString> > m_ChildReasons; // only damaged data fills it
};

}

void CheckLoadedLinks(const char* source, LoadedObjectQueue& queue, bool mayRefuse)
{
    LinksCheck(source, queue, mayRefuse).Run();
}
