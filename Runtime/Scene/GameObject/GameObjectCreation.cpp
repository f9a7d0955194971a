/*
 * Builds game objects at run time and adds components to them by class name. The two variadic
 * creators open their argument list and hand it to one shared path, which first makes and wakes
 * the bare game object and then walks the names. A failed add is reported and the walk goes on, so
 * a caller can get back a game object that lacks some of the components it named. A null result
 * means that no game object could be made.
 */
#include "Runtime/Scene/GameObject/GameObjectCreation.h"

#include <cstdarg>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"
#include "Runtime/Scene/Lifecycle/AddComponent.h"

using Orvix::GameObject;

namespace
{
void AddComponentsFromList(GameObject& go, const char* first, va_list names)
{
    // The first name reports under 675 and later ones under 683: for "Transform", "Light",
    // nullptr, a failed Light add reports 683.
    int line = 675;
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(go, name, &error) == nullptr)
            ReportErrorAtLine(error.c_str(), line, go.GetInstanceID());
        line = 683;
    }
}

GameObject* NewGameObject(const char* name, bool activate, bool setHideFlags, int hideFlags)
{
    Object* object = Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    GameObject* go = ObjectCast<GameObject>(object);
    if (go == nullptr)
    {
        DestroySingleObject(object);
        return nullptr;
    }
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name);
    go->OnCreatedOrLoaded(kAwakeInstantiated);
    // Activation comes before the components are added, so with activate set they join a game
    // object that has already been activated.
    if (activate)
        go->Activate();
    return go;
}

GameObject* NewGameObjectWithComponents(const char* name, bool activate, bool setHideFlags, int hideFlags,
                                        const char* firstComponent, va_list names)
{
    GameObject* go = NewGameObject(name, activate, setHideFlags, hideFlags);
    if (go != nullptr)
        AddComponentsFromList(*go, firstComponent, names);
    return go;
}
}

GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* go = NewGameObjectWithComponents(name, activate, true, hideFlags, firstComponent, names);
    // The callee may have read from names with va_arg, which leaves its value indeterminate here;
    // va_end is all that may still be done with it.
    va_end(names);
    return go;
}

GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* go = NewGameObjectWithComponents(name, true, false, 0, firstComponent, names);
    va_end(names);
    return go;
}

GameObject* Internal_CreateGameObject(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

void AddComponentsByName(GameObject& go, const char* firstComponent, ...)
{
    if (firstComponent == nullptr)
        return;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(go, firstComponent, names);
    va_end(names);
}

void ResetAndAwakeNewObject(Object& object)
{
    object.Reset();
    object.ResetDefaults();
    object.OnCreatedOrLoaded(kAwakeDefault);
}
