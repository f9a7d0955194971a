#include "Runtime/Scene/GameObjectUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"

using Orvix::Component;
using Orvix::GameObject;

namespace
{
void SetError(EngineString* error, const char* text)
{
    if (error != nullptr)
        *error = text;
}

void AddComponentsFromList(GameObject& go, const char* first, va_list names)
{
    for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(go, name, &error) == nullptr)
            ErrorStringWithContext(error.c_str(), go.GetInstanceID());
    }
}

GameObject* NewGameObject(const char* name, bool activate, bool setHideFlags, int hideFlags)
{
    GameObject* go = static_cast<GameObject*>(Object::CreateByClassID(ClassID_GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (go == nullptr)
        return nullptr;
    if (setHideFlags)
        go->SetHideFlags(hideFlags);
    go->Reset();
    go->SetName(name);
    go->OnCreatedOrLoaded(4);
    if (activate)
        go->Activate();
    return go;
}
}

Component* ProduceAndAttachComponent(GameObject& go, int classID, EngineString* error)
{
    char text[512];
    if (classID == ClassID_Transform && go.QueryComponentExactClassID(ClassID_Transform) != nullptr)
    {
        snprintf(text, sizeof(text), "Can't add a %s component because one is already added.", "Transform");
        SetError(error, text);
        return nullptr;
    }
    Object* object = Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // The registry says what a class derives from; a stand-in of a class that
    // is not built yet is still no Component in memory.
    Component* component = dynamic_cast<Component*>(object);
    if (component == nullptr)
    {
        if (object != nullptr)
            DestroySingleObject(object);
        snprintf(text, sizeof(text), "Can't add component because the component '%s' can't be produced.", Object::GetClassNameByID(classID));
        SetError(error, text);
        return nullptr;
    }
    component->Reset();
    go.AddComponentInternal(component);
    component->Reset();
    component->ResetDefaults();
    if (classID == ClassID_Transform || classID == ClassID_RectTransform)
        go.EnsureSingleTransform(classID == ClassID_Transform ? 1 : 0, true);
    component->OnCreatedOrLoaded(4);
    if (error != nullptr)
        error->clear();
    return component;
}

Component* AddComponent(GameObject& go, int classID, EngineString* error)
{
    char text[512];
    const char* className = Object::GetClassNameByID(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID_Component))
    {
        snprintf(text, sizeof(text), "Can't add component because '%s' is not derived from Component.", className);
        SetError(error, text);
        return nullptr;
    }
    const ClassRecord* record = Object::GetClassRecord(classID);
    if (record == nullptr || record->isAbstract)
    {
        snprintf(text, sizeof(text), "Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                 className, className);
        SetError(error, text);
        return nullptr;
    }
    return ProduceAndAttachComponent(go, classID, error);
}

Component* AddComponentByName(GameObject& go, const char* className, EngineString* error)
{
    char text[512];
    if (className == nullptr)
        className = "";
    if (strncmp(className, "OrvixEngine.", 12) == 0)
        className += 12;
    const int classID = Object::GetClassIDByName(className);
    if (classID < 0)
    {
        snprintf(text, sizeof(text), "Can't add component because class '%s' doesn't exist!", className);
        SetError(error, text);
        return nullptr;
    }
    return AddComponent(go, classID, error);
}

GameObject* CreateGameObjectWithComponents(const char* name, bool activate, int hideFlags, const char* firstComponent, ...)
{
    GameObject* go = NewGameObject(name, activate, true, hideFlags);
    if (go == nullptr)
        return nullptr;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(*go, firstComponent, names);
    va_end(names);
    return go;
}

GameObject* CreateGameObject(const char* name, const char* firstComponent, ...)
{
    GameObject* go = NewGameObject(name, true, false, 0);
    if (go == nullptr)
        return nullptr;
    va_list names;
    va_start(names, firstComponent);
    AddComponentsFromList(*go, firstComponent, names);
    va_end(names);
    return go;
}
