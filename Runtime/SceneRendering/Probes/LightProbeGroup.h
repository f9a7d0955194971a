#pragma once
#include "Runtime/Core/Utilities/Containers/IntrusiveList.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

// Class 220: marks where light probes were placed. The baked probes live in
// the scene's LightProbes; the group only keeps itself on the list of
// active groups while enabled on an active game object.
class LightProbeGroup : public Behaviour
{
public:
    explicit LightProbeGroup(MemLabelIdentifier label);
    ~LightProbeGroup() override;

    ORVIX_DECLARE_CLASS_ID(LightProbeGroup)
    DECLARE_OBJECT_SERIALIZE()

    bool IsInActiveList() const { return m_Node.IsLinked(); }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    IntrusiveListNode<LightProbeGroup> m_Node;
};

// The active groups, in the order they became active.
IntrusiveList<LightProbeGroup>& GetLightProbeGroupList();
void RegisterClass_LightProbeGroup();
