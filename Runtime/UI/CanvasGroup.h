#pragma once
#include "Runtime/Scene/Behaviour/Behaviour.h"

class Transform;

namespace UI
{
// Class 225: fades and gates a branch of the UI hierarchy. Its alpha
// multiplies into the renderers and canvases below it; every change is
// announced to the branch with OnCanvasGroupChanged.
class CanvasGroup : public Behaviour
{
public:
    explicit CanvasGroup(MemLabelIdentifier label);

    ORVIX_DECLARE_CLASS_ID(CanvasGroup)
    DECLARE_OBJECT_SERIALIZE()
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;

    float GetAlpha() const { return m_Alpha; }
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    // Each stores a different value and notifies the branch; an equal one does nothing.
    void SetAlpha(float alpha);
    void SetInteractable(bool value);
    void SetBlocksRaycasts(bool value);
    void SetIgnoreParentGroups(bool value);

    // OnCanvasGroupChanged to the game object and its descendants, while active.
    void NotifyBranch();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled groups' alphas from `from` up to `stop`
// (exclusive; null walks to the top), cut at a group that ignores its
// parents; otherwise multiplied by `start`.
float ComputeGroupAlpha(Transform* from, Transform* stop, float start);

void RegisterClass_CanvasGroup();
void InitializeClass_CanvasGroup();
}
