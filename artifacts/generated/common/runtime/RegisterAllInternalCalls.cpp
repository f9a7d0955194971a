// The one run that registers every internal call of the engine interface,
// core bindings first, each file's registrar once.

#include "Runtime/Mono/InternalCalls.h"

// Gathers the registrars of the separate binding files into one function, which calls them one
// after another. The prototypes are declared here and not taken from a header, so each must match
// its definition in name and parameters, or the link fails. A new binding file needs two edits: a
// prototype in this list and a call in the function below, in the same place in the order. A
// prototype without a call still compiles, but leaves that file's names unregistered.
void RegisterInternalCalls_OrvixEngineObject();
void RegisterInternalCalls_OrvixEngineBehaviour();
void RegisterInternalCalls_OrvixEngineDebug();
void RegisterInternalCalls_OrvixEngineScriptableObject();
void RegisterInternalCalls_OrvixEngineSupport();
void RegisterInternalCalls_OrvixEngineMath();
void RegisterInternalCalls_OrvixEngineTime();
void RegisterInternalCalls_OrvixEngineGameObject();
void RegisterInternalCalls_OrvixEngineTransform();
void RegisterInternalCalls_OrvixEngineRectTransform();
void RegisterInternalCalls_OrvixEngineRandom();
void RegisterInternalCalls_OrvixEngineInput();
void RegisterInternalCalls_OrvixEnginePlayerPrefs();
void RegisterInternalCalls_OrvixEngineApplication();
void RegisterInternalCalls_OrvixEngineAsyncOperation();
void RegisterInternalCalls_OrvixEngineLayerMask();
void RegisterInternalCalls_OrvixEngineLight();
void RegisterInternalCalls_OrvixEngineHash128();
void RegisterInternalCalls_OrvixEngineTextAsset();
void RegisterInternalCalls_OrvixEngineResources();
void RegisterInternalCalls_OrvixEngineScreen();
void RegisterInternalCalls_OrvixEngineProfiler();
void RegisterInternalCalls_OrvixEngineCrashReport();
void RegisterInternalCalls_OrvixEngineSystemInfo();
void RegisterInternalCalls_OrvixEngineAssetBundle();
void RegisterInternalCalls_OrvixEngineCamera();
void RegisterInternalCalls_OrvixEngineDisplay();
void RegisterInternalCalls_OrvixEnginePhysicMaterial();
void RegisterInternalCalls_OrvixEnginePhysics();
void RegisterInternalCalls_OrvixEngineRaycastHit();
void RegisterInternalCalls_OrvixEngineCollider();
void RegisterInternalCalls_OrvixEngineRigidbody();
void RegisterInternalCalls_OrvixEngineCollision();
void RegisterInternalCalls_OrvixEngineCoroutine();
void RegisterInternalCalls_OrvixEngineMessages();
void RegisterInternalCalls_OrvixEngineCaching();
void RegisterInternalCalls_OrvixEngineShader();
void RegisterInternalCalls_OrvixEngineMaterial();
void RegisterInternalCalls_OrvixEngineRenderer();
void RegisterInternalCalls_OrvixEngineMesh();
void RegisterInternalCalls_OrvixEngineiOSNotifications();
void RegisterInternalCalls_OrvixEngineTouchScreenKeyboard();

// Takes no arguments and returns nothing, so a caller gets no sign of how a registrar fared. The
// 42 calls follow the order of the 42 prototypes, which lets the two lists be compared side by
// side.
void RegisterAllInternalCalls()
{
    // Calling by name also makes the linker keep each binding file when the bindings sit in a
    // static library; a file that nothing refers to could be left out.
    RegisterInternalCalls_OrvixEngineObject();
    RegisterInternalCalls_OrvixEngineBehaviour();
    RegisterInternalCalls_OrvixEngineDebug();
    RegisterInternalCalls_OrvixEngineScriptableObject();
    RegisterInternalCalls_OrvixEngineSupport();
    RegisterInternalCalls_OrvixEngineMath();
    // Adds a single row, the delta time getter.
    RegisterInternalCalls_OrvixEngineTime();
    RegisterInternalCalls_OrvixEngineGameObject();
    RegisterInternalCalls_OrvixEngineTransform();
    RegisterInternalCalls_OrvixEngineRectTransform();
    RegisterInternalCalls_OrvixEngineRandom();
    RegisterInternalCalls_OrvixEngineInput();
    RegisterInternalCalls_OrvixEnginePlayerPrefs();
    RegisterInternalCalls_OrvixEngineApplication();
    RegisterInternalCalls_OrvixEngineAsyncOperation();
    RegisterInternalCalls_OrvixEngineLayerMask();
    RegisterInternalCalls_OrvixEngineLight();
    RegisterInternalCalls_OrvixEngineHash128();
    RegisterInternalCalls_OrvixEngineTextAsset();
    RegisterInternalCalls_OrvixEngineResources();
    RegisterInternalCalls_OrvixEngineScreen();
    RegisterInternalCalls_OrvixEngineProfiler();
    RegisterInternalCalls_OrvixEngineCrashReport();
    RegisterInternalCalls_OrvixEngineSystemInfo();
    RegisterInternalCalls_OrvixEngineAssetBundle();
    RegisterInternalCalls_OrvixEngineCamera();
    RegisterInternalCalls_OrvixEngineDisplay();
    RegisterInternalCalls_OrvixEnginePhysicMaterial();
    // Adds the nine rows for gravity, layer filters and scene queries. The hit record, collider
    // and rigidbody bindings have registrars of their own below.
    RegisterInternalCalls_OrvixEnginePhysics();
    RegisterInternalCalls_OrvixEngineRaycastHit();
    RegisterInternalCalls_OrvixEngineCollider();
    RegisterInternalCalls_OrvixEngineRigidbody();
    RegisterInternalCalls_OrvixEngineCollision();
    RegisterInternalCalls_OrvixEngineCoroutine();
    RegisterInternalCalls_OrvixEngineMessages();
    RegisterInternalCalls_OrvixEngineCaching();
    RegisterInternalCalls_OrvixEngineShader();
    RegisterInternalCalls_OrvixEngineMaterial();
    RegisterInternalCalls_OrvixEngineRenderer();
    RegisterInternalCalls_OrvixEngineMesh();
    // No platform condition surrounds this call, in spite of the name, so every target that builds
    // this file must link a definition of it.
    RegisterInternalCalls_OrvixEngineiOSNotifications();
    RegisterInternalCalls_OrvixEngineTouchScreenKeyboard();
}
