#include "Runtime/Animation/Animator/Animator.h"

#include <cstring>

#include "Runtime/Animation/Animator/AnimatorManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Messages/AnimatorMoveRecord.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageHandlerTable.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/ComponentTransfer.h"

namespace
{
// The stored root-motion and hierarchy switches carry this node flag.
const uint32_t kAnimatorBoolMetaFlag = 0x800000;
// The game object's supported-message bit of a script with OnAnimatorMove.
const uint32_t kSupportsAnimatorMove = 0x40;

Object* AnimatorFactory(MemLabelIdentifier label, ObjectCreationMode) { return NewObjectWithLabel<Animator>(label); }
}

Animator::Animator(MemLabelIdentifier label)
    : Behaviour(label), m_NormalListIndex(-1), m_PhysicsListIndex(-1), m_CullingMode(kCullAlwaysAnimate), m_UpdateMode(kUpdateNormal), m_PassFlags(0),
      m_ApplyRootMotion(false), m_LinearVelocityBlending(false), m_HasTransformHierarchy(true),
      m_AllowConstantClipSamplingOptimization(true), m_LogWarnings(true), m_FireEvents(true), m_Speed(1.0f),
      m_RecorderMode(kRecorderIdle), m_DeltaPosition(Vector3f::zero), m_DeltaRotation(Quaternionf::identity()),
      m_Velocity(Vector3f::zero), m_AngularVelocity(Vector3f::zero), m_PivotPosition(Vector3f::zero),
      m_TargetPosition(Vector3f::zero), m_TargetRotation(Quaternionf::identity()), m_RootPosition(Vector3f::zero),
      m_RootRotation(Quaternionf::identity()), m_MatchStartTime(-1.0f),
      m_MatchCompleted(false), m_ManagerNode(this)
{
}

Animator::~Animator() { m_ManagerNode.Unlink(); }

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorBoolMetaFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorBoolMetaFlag);
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorBoolMetaFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)
INSTANTIATE_OBJECT_TRANSFER(Animator)

void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kUpdateNormal;
    m_HasTransformHierarchy = true;
}

void Animator::AddToManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->AddAnimator(*this);
}

void Animator::RemoveFromManager()
{
    if (AnimatorManager* manager = GetAnimatorManagerPtr())
        manager->RemoveAnimator(*this);
}

bool Animator::HasController() const { return false; }

void Animator::EvaluateStep(float)
{
    m_DeltaPosition = m_Velocity = m_AngularVelocity = Vector3f::zero;
    m_DeltaRotation = Quaternionf::identity();
    if (IsBound())
        ApplyRootMotion();
}

void Animator::FinishStep(float) {}

void Animator::ApplyRootMotion()
{
    Orvix::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    bool handled = false;
    if ((go->GetSupportedMessages() & kSupportsAnimatorMove) != 0)
    {
        // A script's OnAnimatorMove may destroy this Animator or its object
        // while the pass still walks it: immediate destruction waits.
        const bool wasDisallowed = GetDestroyImmediateDisallowed();
        SetDestroyImmediateDisallowed(true);
        MessageData none;
        go->SendMessageAny(kOnAnimatorMove, none);
        SetDestroyImmediateDisallowed(wasDisallowed);
        handled = true;
    }
    if (!handled && m_ApplyRootMotion)
    {
        AnimatorMoveRecord record = {m_DeltaPosition, m_RootRotation, 0.0f, false};
        MessageData data;
        data.SetRecord(&record, kMessageParameterAnimatorMove);
        go->SendMessageAny(kOnAnimatorMoveBuiltin, data);
        Transform* transform = GetTransformPtr();
        if (!record.applied && transform != nullptr)
            transform->SetPositionAndRotation(m_RootPosition, m_RootRotation);
    }
    if (Transform* transform = GetTransformPtr())
    {
        m_RootPosition = transform->GetPosition();
        m_RootRotation = transform->GetRotation();
    }
}

void Animator::InterruptMatchTarget(bool completeMatch)
{
    if (!IsMatchingTarget())
        return;
    m_MatchCompleted = completeMatch;
    m_MatchStartTime = -1.0f;
}

bool Animator::IsBound() const { return false; }

int Animator::GetLayerCount() const { return 0; }

bool Animator::ValidateLayerIndex(int layer) const
{
    if (!IsBound())
        return false;
    if (layer < 0 || layer >= GetLayerCount())
    {
        ReportMessageAtLine("Invalid Layer Index", kLogModeError, __LINE__);
        return false;
    }
    return true;
}

float Animator::GetLayerWeight(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return layer == 0 ? 1.0f : 0.0f;
    return 0.0f;
}

void Animator::SetLayerWeight(int layer, float) { ValidateLayerIndex(layer); }

void Animator::GotoState(int layer, int, float, float)
{
    if (!IsBound())
        return;
    ValidateLayerIndex(layer);
}

bool Animator::IsInTransition(int layer) const { return ValidateLayerIndex(layer) && false; }

bool Animator::HasState(int layer, int) const { return ValidateLayerIndex(layer) && false; }

std::string Animator::GetLayerName(int layer) const
{
    ValidateLayerIndex(layer);
    return std::string();
}

int Animator::GetLayerIndex(const std::string&) const { return -1; }

bool Animator::GetAnimatorStateInfo(int layer, StateInfoKind, AnimatorStateInfoRecord& info) const
{
    std::memset(&info, 0, sizeof(info));
    return ValidateLayerIndex(layer) && false;
}

bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfoRecord& info) const
{
    std::memset(&info, 0, sizeof(info));
    return ValidateLayerIndex(layer) && false;
}

std::string Animator::ResolveHash(int) const { return std::string(); }

void Animator::Update(float)
{
    if (!EnsureBound())
        return;
}

void Animator::Rebind() {}

bool Animator::EnsureBound() { return IsBound(); }

std::string Animator::GetStats()
{
    if (!EnsureBound())
        return "Not initialized";
    return std::string();
}

AnimatorParameterView Animator::GetParameterView() const
{
    AnimatorParameterView view;
    view.recorderMode = m_RecorderMode;
    view.speed = m_Speed;
    return view;
}

bool Animator::CheckGoalIndex(int goal) const
{
    if (goal > 3)
    {
        ReportMessageAtLine("Invalid Goal Index", kLogModeError, __LINE__);
        return false;
    }
    return true;
}

void RegisterClass_Animator()
{
    if (Object::GetClassRecord(ClassID_Behaviour) == nullptr)
        RegisterClassByID(ClassID_Behaviour);
    Object::RegisterClass(ClassID_Animator, ClassID_Behaviour, "Animator", sizeof(Animator), &AnimatorFactory, false, true);
}

void InitializeClass_Animator() { CreateAnimatorManager(); }

void CleanupClass_Animator() { DestroyAnimatorManager(); }
