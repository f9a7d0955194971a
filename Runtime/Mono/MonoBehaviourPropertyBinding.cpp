#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>
#include "Runtime/Core/Managers/Interfaces/IAnimation.h"
#include "Runtime/Core/Managers/Interfaces/IAnimationBinding.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// Curve values within this of zero read as "off".
const float kMonoBehaviourEnabledThreshold = 0.001f;

MonoBehaviour* BoundBehaviour(const BoundCurve& bind)
{
    return ObjectCast<MonoBehaviour>(bind.targetObject);
}

class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bind) const override
    {
        MonoBehaviour* behaviour = BoundBehaviour(bind);
        return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bind, float value) const override
    {
        if (MonoBehaviour* behaviour = BoundBehaviour(bind))
            behaviour->SetEnabled(value > kMonoBehaviourEnabledThreshold || value < -kMonoBehaviourEnabledThreshold);
    }
    void BoundValuesChanged(const BoundCurve&) const override {}
    int GetObjectReferenceValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool objectReferenceCurve, BoundCurve&) const override
    {
        return !objectReferenceCurve && attribute != nullptr && strcmp(attribute, "m_Enabled") == 0;
    }
    int GetValueType(const BoundCurve&) const override { return kMessageParameterBool; }
};

MonoBehaviourPropertyBinding* s_MonoBehaviourPropertyBinding = nullptr;
}

void RegisterMonoBehaviourPropertyBinding()
{
    IAnimation* animation = GetAnimationModuleSlot().GetInstalled();
    if (animation == nullptr || s_MonoBehaviourPropertyBinding != nullptr)
        return;
    s_MonoBehaviourPropertyBinding = new MonoBehaviourPropertyBinding();
    animation->RegisterBinding(ClassID_MonoBehaviour, kBindMonoBehaviourScriptProperty, s_MonoBehaviourPropertyBinding);
}

void CleanupMonoBehaviourPropertyBinding()
{
    if (s_MonoBehaviourPropertyBinding == nullptr)
        return;
    GetAnimationModuleSlot().Get().RegisterBinding(ClassID_MonoBehaviour, kBindMonoBehaviourScriptProperty, nullptr);
    delete s_MonoBehaviourPropertyBinding;
    s_MonoBehaviourPropertyBinding = nullptr;
}

IAnimationBinding* GetMonoBehaviourPropertyBinding()
{
    return s_MonoBehaviourPropertyBinding;
}
