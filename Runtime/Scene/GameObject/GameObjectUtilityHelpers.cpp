/*
 * Formats text, reports errors and answers class and identity questions for the component code.
 * Missing input gets a plain answer, such as an empty string, false or -1, so that calls can be
 * chained without a test in between. ScriptClassName takes a null class, for example, and
 * ClassIsOrDerives takes null on either side.
 */
#include "Runtime/Scene/GameObject/GameObjectUtilityHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Scene/GameObject/GameObject.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/Scene/Transform/Transform.h"

using Orvix::GameObject;

EngineString FormatText(const char* format, ...)
{
    char local[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(local, sizeof(local), format, args);
    va_end(args);
    if (n < 0)
        return EngineString();
    if (static_cast<size_t>(n) < sizeof(local))
        return EngineString(local, static_cast<size_t>(n));
    EngineString text;
    text.resize(static_cast<size_t>(n));
    // The first vsnprintf used up args, so the list is started again. A text of 1023 characters
    // fits the local buffer with its terminator; one of 1024 comes through here.
    va_start(args, format);
    vsnprintf(&text[0], static_cast<size_t>(n) + 1, format, args);
    va_end(args);
    return text;
}

void SetError(EngineString* error, const EngineString& text)
{
    if (error != nullptr)
        *error = text;
}

void ReportErrorAtLine(const char* message, int line, int context)
{
    ReportMessageAtLine(message, kLogModeError, line, context);
}

const char* ClassNameOf(int classID)
{
    const char* name = Object::GetClassNameByID(classID);
    return name != nullptr ? name : "";
}

bool IsAbstractClass(int classID)
{
    const ClassRecord* record = Object::GetClassRecord(classID);
    return record == nullptr || record->isAbstract;
}

bool ClassIsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    return klass == base || ScriptingClassIsSubclassOf(klass, base);
}

bool StillExists(int instanceID, const Object* object)
{
    // The pointer is compared and never followed, so it may belong to an object that is already
    // gone. ID 0 gives false without a lookup.
    return instanceID != 0 && Object::IDToPointer(instanceID) == object;
}

GameObject* GameObjectOfTransform(const Transform& transform)
{
    return transform.GetGameObjectPtr();
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}

int EngineComponentClassOf(ScriptingClassPtr klass)
{
    const char* ns = klass != nullptr ? ScriptingClassGetNamespace(klass) : nullptr;
    // The match is exact: a class in "OrvixEngine.UI" gives -1, as does a null class or one
    // without a namespace.
    if (ns == nullptr || strcmp(ns, "OrvixEngine") != 0)
        return -1;
    const int classID = Object::GetClassIDByName(ScriptingClassGetName(klass));
    // A negative ID is turned away before the derivation check, and a registered class that is not
    // a component also gives -1.
    return classID >= 0 && Object::IsDerivedFromClassID(classID, ClassID_Component) ? classID : -1;
}
