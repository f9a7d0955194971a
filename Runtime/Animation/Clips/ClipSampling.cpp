#include "Runtime/Animation/Clips/ClipSampling.h"

#include <cmath>
#include "Runtime/Animation/Clips/AnimationBinding.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Transform/Transform.h"

ORVIX_DEFINE_HOOK_SLOT(AnimatorSampleMotion, AnimatorSampleMotionFunction)

namespace
{
// A quaternion shorter than this writes the identity.
const float kSampledRotationMinimumLength = 1e-5f;

// Binds (path, class, attribute, script) under the root; null when it binds nothing.
bool BindSampledCurve(Transform& root, const char* path, int classID, const char* attribute, Object* script,
                      BoundCurve& bound)
{
    CurveID id;
    id.path = path;
    id.classID = classID;
    id.attribute = attribute;
    id.script = script;
    return BindCurve(id, root, bound);
}
}

float WrapClipTime(float time, float start, float stop, int wrapMode)
{
    if (time >= start && time < stop)
        return time;
    const float length = stop - start;
    const float offset = time - start;
    switch (wrapMode)
    {
        case 1:
        case 8:
            return time < start ? start : stop;
        case 2:
            // A clip of no length loops in place: its start is all there is.
            if (!(length > 0.0f))
                return start;
            return start + (offset - length * std::floor(offset / length));
        case 4:
        {
            if (!(length > 0.0f))
                return start;
            const float m = offset - 2.0f * length * std::floor(offset / (2.0f * length));
            return start + length - std::fabs(m - length);
        }
        default:
            return time;
    }
}

void SampleAnimation(Orvix::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode)
{
    const std::pair<float, float> range = clip.GetRange();
    const float t = WrapClipTime(time, range.first, range.second, wrapMode);
    if (AnimatorSampleMotionFunction sampleMotion = GetAnimatorSampleMotionHook().Get())
    {
        Orvix::Component* animator = gameObject.QueryComponentByType(ClassID_Animator);
        if (animator != nullptr && sampleMotion(*animator, clip, time))
            return;
    }
    Transform* root = gameObject.GetTransformComponent();
    if (root == nullptr)
        return;
    BoundCurve bound;
    for (QuaternionCurve& curve : clip.GetRotationCurves())
    {
        if (curve.curve.GetKeyCount() == 0 ||
            !BindSampledCurve(*root, curve.path.c_str(), ClassID_Transform, "m_LocalRotation", nullptr, bound))
            continue;
        Quaternionf q = curve.curve.EvaluateClamp(t);
        const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (length >= kSampledRotationMinimumLength)
            q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
        else
            q = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        static_cast<Transform*>(bound.targetPointer)->SetLocalRotation(q);
    }
    for (int list = 0; list < 2; ++list)
    {
        std::vector<Vector3Curve>& curves = list == 0 ? clip.GetPositionCurves() : clip.GetScaleCurves();
        const char* attribute = list == 0 ? "m_LocalPosition" : "m_LocalScale";
        for (Vector3Curve& curve : curves)
        {
            if (curve.curve.GetKeyCount() == 0 ||
                !BindSampledCurve(*root, curve.path.c_str(), ClassID_Transform, attribute, nullptr, bound))
                continue;
            Transform* transform = static_cast<Transform*>(bound.targetPointer);
            const Vector3f value = curve.curve.EvaluateClamp(t);
            if (list == 0)
                transform->SetLocalPosition(value);
            else
                transform->SetLocalScale(value);
        }
    }
    // Script fields live in the managed object and bind through custom
    // bindings, so the script reference plays no part here.
    for (FloatCurve& curve : clip.GetFloatCurves())
    {
        if (curve.curve.GetKeyCount() == 0 ||
            !BindSampledCurve(*root, curve.path.c_str(), curve.classID, curve.attribute.c_str(), nullptr, bound))
            continue;
        const int kind = GetCurveBindKind(bound);
        if (kind < kCurveFloat)
            continue; // a transform named through a float curve is not sampled here
        // A property on a material that has gone is not written, as there is nothing to write to.
        (void)SetBoundFloat(bound, curve.curve.EvaluateClamp(t));
        NotifyBoundObject(bound, 0x10);
    }
}
