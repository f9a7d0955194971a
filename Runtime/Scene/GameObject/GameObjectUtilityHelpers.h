#pragma once
#include <cstddef>
#include "Runtime/Core/Utilities/Strings/EngineString.h"

class Object;
class Transform;
typedef struct _MonoClass* ScriptingClassPtr; // ScriptingRuntime.h

namespace Orvix
{
class GameObject;
}

// Shared by the files that add, destroy and look up components
// (ComponentRules, AddComponent, GameObjectCreation, DestroyObject,
// GameObjectLookup); not for other callers.

// printf-style text of any length (the central Format cuts long text).
EngineString FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stores the text when the caller asked for the reason (error not null).
void SetError(EngineString* error, const EngineString& text);
// The line numbers of these reports are part of their contract (scripts and
// tools match on them), so each call names its own.
void ReportErrorAtLine(const char* message, int line, int context);
// The registered name, "" for an unknown class.
const char* ClassNameOf(int classID);
// Unknown classes count as abstract: nothing can be made of them.
bool IsAbstractClass(int classID);
// Both non-null and klass is base or derives from it.
bool ClassIsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base);
// The ID still names this object: callbacks run while adding or destroying
// may have destroyed it.
bool StillExists(int instanceID, const Object* object);
Orvix::GameObject* GameObjectOfTransform(const Transform& transform);
// Calls visit(child) for the game object of each child of go's transform, in
// order (a template on the game object's type, so that this header needs
// neither class).
template<class GameObjectT, class Visit>
void ForEachChildGameObject(GameObjectT& go, Visit visit)
{
    auto* transform = go.GetTransformComponent();
    if (transform == nullptr)
        return;
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        if (Orvix::GameObject* child = GameObjectOfTransform(transform->GetChild(i)))
            visit(*child);
    }
}
// The managed class's name, "" for null.
const char* ScriptClassName(ScriptingClassPtr klass);
// The engine component class a managed class of the engine's namespace
// stands for ("OrvixEngine.Light": Light); -1 for any other class.
int EngineComponentClassOf(ScriptingClassPtr klass);
