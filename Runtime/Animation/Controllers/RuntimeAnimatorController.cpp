/*
 * Tells the users of a controller when it changes and links it to the clips it plays. Clip changes
 * arrive through the dependency list, and NotifyUsers sends news onward through the user list.
 * Cleanup uses both lists one last time before the base class finishes.
 */
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Objects/ClassRegistration.h"

RuntimeAnimatorController::RuntimeAnimatorController(MemLabelIdentifier label)
    : NamedObject(label), m_UserList(this), m_DependencyList(this)
{
}

// The lists' own destructors unlink whatever is still linked.
RuntimeAnimatorController::~RuntimeAnimatorController() = default;

void RuntimeAnimatorController::MainThreadCleanup()
{
    // The message needs the links that UnlinkAll removes, so it has to go first.
    NotifyUsers();
    UnlinkAll();
    NamedObject::MainThreadCleanup();
}

void RuntimeAnimatorController::UnlinkAll()
{
    m_DependencyList.Clear();
    m_UserList.Clear();
}

void RuntimeAnimatorController::NotifyUsers()
{
    m_UserList.SendMessage(kOnDidModifyAnimatorController);
}

trovel::ControllerConstant* RuntimeAnimatorController::BuildClipControllerConstant(AnimationClip*, trovel::memory::Allocator&)
{
    return nullptr;
}

void RuntimeAnimatorController::RegisterClipDependencies()
{
    AnimationClipVector clips = CopyAnimationClips();
    // Dropping the old links first lets a repeated call replace them instead of adding second
    // ones. References that do not resolve to a clip are skipped below.
    m_DependencyList.Clear();
    m_DependencyList.Reserve(clips.size());
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = reference.Dereference();
        if (clip != nullptr)
            clip->AddDependency(m_DependencyList);
    }
}

void RegisterClass_RuntimeAnimatorController()
{
    // The base class may have been registered already, so it is entered only when its record is
    // absent.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_RuntimeAnimatorController, ClassID_NamedObject, "RuntimeAnimatorController",
                          sizeof(RuntimeAnimatorController), nullptr, true, false);
}
