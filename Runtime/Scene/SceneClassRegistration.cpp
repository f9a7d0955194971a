// Installs the registration of the scene classes built here in place of
// their stand-ins. Executables link the scene library as a whole archive, so
// this registrar always runs, before main and so before RegisterAllClasses.

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Scene/Component.h"
#include "Runtime/Scene/GameObject.h"
#include "Runtime/Scene/Transform.h"

namespace
{
struct SceneClassRegistrar
{
    SceneClassRegistrar()
    {
        OverrideRegisterClassFunction(ClassID_GameObject, &RegisterClass_GameObject);
        OverrideRegisterClassFunction(ClassID_Component, &RegisterClass_Component);
        OverrideRegisterClassFunction(ClassID_Transform, &RegisterClass_Transform);
    }
};
SceneClassRegistrar s_SceneClassRegistrar;
}
