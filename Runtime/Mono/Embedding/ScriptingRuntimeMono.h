/*
 * Serves the engine's scripting calls from the embedded Mono runtime and holds the state that Mono
 * does not keep for the engine: two field offsets of the engine's base object class and one word
 * for each tagged class. Most traffic comes in through the virtual methods, with handles that the
 * caller passes back unchanged. The instance-ID and cached-pointer methods rest on the offsets, so
 * the engine's class has to be given before they can reach a field. Offsets and tags belong to the
 * loaded assemblies: both are set again after a reload, and the old tags are dropped first.
 */
#pragma once
#include <cstdint>
#include <unordered_map>
#include "Runtime/Scene/Scripting/ScriptingRuntime.h"

// IScriptingRuntime over the embedded Mono runtime: the scripting helpers
// (Scene/Scripting/ScriptingHelpers.h) reach Mono through it once the bridge installs
// it. Object layouts are read with the offsets Mono's metadata gives; the
// runtime exports no per-class word for the engine, so the class tags live
// in a side table here.
class MonoScriptingRuntime : public IScriptingRuntime
{
public:
    // The engine's OrvixEngine.Object: the offsets of its instance-ID and
    // cached-pointer fields. Null forgets them (no engine assembly).
    void SetEngineObjectClass(ScriptingClassPtr klass);
    // Returns -1 until the engine's class is given, so a caller that adds the offset to an
    // object's address has to test for it first.
    int GetInstanceIDOffset() const { return m_InstanceIDOffset; }
    int GetCachedPtrOffset() const { return m_CachedPtrOffset; }
    // Forgets every class tag (the classes are reloaded).
    void ClearClassUserData();

    // The count is in bytes, where the UTF-16 form below counts 16-bit units: an e with an acute
    // accent is 2 bytes here and 1 unit there.
    ScriptingStringPtr NewStringUtf8(const char* utf8, size_t byteCount) override;
    ScriptingStringPtr NewStringUtf16(const uint16_t* units, size_t count) override;
    ScriptingStringPtr GetEmptyString() override;
    // Managed strings are UTF-16, so this is a count of units and not of characters: one outside
    // the basic plane counts as 2.
    size_t GetStringLength(ScriptingStringPtr string) override;
    // A managed string may hold zero units in its middle, so read these units by the length above
    // and not up to a terminator.
    const uint16_t* GetStringChars(ScriptingStringPtr string) override;
    char* StringToUtf8(ScriptingStringPtr string) override;
    void FreeRuntimeBuffer(void* buffer) override;

    ScriptingArrayPtr NewArray(ScriptingClassPtr elementClass, size_t length) override;
    // `lengths` holds one length for each of the `rank` dimensions: rank 2 with lengths 3 and 4
    // gives 12 elements.
    ScriptingArrayPtr NewArrayWithRank(ScriptingClassPtr elementClass, const size_t* lengths, int rank) override;
    size_t GetArrayLength(ScriptingArrayPtr array) override;
    void* GetArrayData(ScriptingArrayPtr array) override;
    void ArraySetObject(ScriptingArrayPtr array, size_t index, ScriptingObjectPtr object) override;
    // Takes the slot's address so that the runtime does the store itself: a generational collector
    // has to learn of references written into heap objects, which a plain assignment would hide
    // from it.
    void StoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object) override;
    ScriptingClassPtr GetArrayClass(ScriptingClassPtr elementClass, int rank) override;
    int GetArrayElementSize(ScriptingClassPtr arrayClass) override;
    int GetClassArrayElementSize(ScriptingClassPtr klass) override;

    ScriptingImagePtr GetCorlibImage() override;
    ScriptingImagePtr GetEngineImage() override;
    ScriptingExceptionPtr CreateException(ScriptingImagePtr image, const char* namespaze, const char* name,
                                          const char* message) override;
    void RaisePendingException(ScriptingExceptionPtr exception) override;
    void LogException(ScriptingExceptionPtr exception, int contextInstanceID) override;
    void LogLoaderException() override;
    // Exception.Message is virtual, so reading it can run script code that throws in turn;
    // `thrown` is the way out for that second exception.
    bool GetExceptionMessageAndStackTrace(ScriptingExceptionPtr exception, ScriptingStringPtr& message,
                                          ScriptingStringPtr& stackTrace, ScriptingExceptionPtr& thrown) override;
    EngineString PostprocessStacktrace(const char* rawStackTrace) override;

    ScriptingClassPtr FindAssemblyClass(const char* assemblyFile, const char* namespaze, const char* name) override;
    ScriptingClassPtr ClassFromImage(ScriptingImagePtr image, const char* namespaze, const char* name) override;
    ScriptingClassPtr GetEngineClass(const char* namespaze, const char* name) override;
    const char* ClassGetName(ScriptingClassPtr klass) override;
    const char* ClassGetNamespace(ScriptingClassPtr klass) override;
    ScriptingClassPtr ClassGetParent(ScriptingClassPtr klass) override;
    ScriptingImagePtr ClassGetImage(ScriptingClassPtr klass) override;
    bool ClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr other) override;
    // Writes the word into the side table, keyed by the class pointer. Such a key means nothing
    // once its class is unloaded, and a later class may get the same address, so the table is
    // cleared at a reload.
    void ClassSetUserData(ScriptingClassPtr klass, uintptr_t value) override;

    ScriptingClassPtr ObjectGetClass(ScriptingObjectPtr object) override;
    // Mono's allocation runs no constructor: the fields are zero until ObjectInitDefault or an
    // invoked constructor sets them.
    ScriptingObjectPtr ObjectNew(ScriptingClassPtr klass) override;
    int GetObjectInstanceID(ScriptingObjectPtr object) override;

    // `iterator` points to a null pointer at the first call and is passed back untouched after
    // that; a null result ends the walk.
    ScriptingMethodPtr ClassGetMethods(ScriptingClassPtr klass, void** iterator) override;
    const char* MethodGetName(ScriptingMethodPtr method) override;
    uint32_t MethodGetFlags(ScriptingMethodPtr method) override;
    bool MethodGetSignature(ScriptingMethodPtr method, int& outParameterCount, bool& outIsInstance) override;
    // By Mono's convention an argument of a value type is passed as a pointer to its data and one
    // of a reference type as the object itself. The method named is the one that runs, without
    // virtual dispatch; ObjectGetVirtualMethod finds the override first.
    ScriptingObjectPtr InvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                    ScriptingExceptionPtr* exception) override;

    ScriptingDomainPtr GetCurrentDomain() override;
    ScriptingThreadPtr GetCurrentThread() override;
    // A thread that the runtime did not start has to be attached before it touches managed
    // objects, or the collector does not know its stack.
    ScriptingThreadPtr ThreadAttach(ScriptingDomainPtr domain) override;
    void ThreadDetach(ScriptingThreadPtr thread) override;

    // This and the two cached-pointer methods work on OrvixEngine.Object and the classes derived
    // from it: base-class fields keep their offset there, so one pair of offsets serves them all.
    void SetObjectInstanceID(ScriptingObjectPtr object, int instanceID) override;
    void SetObjectCachedPtr(ScriptingObjectPtr object, void* nativeObject) override;
    void* GetObjectCachedPtr(ScriptingObjectPtr object) override;
    void ObjectInitDefault(ScriptingObjectPtr object) override;
    ScriptingObjectPtr ValueBox(ScriptingClassPtr valueClass, void* data) override;
    // Gives a pointer into the boxed object, not a copy, so it holds only as long as the object is
    // alive.
    void* ValueUnbox(ScriptingObjectPtr object) override;
    // The collector does not search native heap memory for references, so native code that keeps
    // an object keeps a handle instead. Each handle takes up a runtime entry until GCHandleFree.
    uint32_t GCHandleNew(ScriptingObjectPtr object) override;
    void GCHandleFree(uint32_t handle) override;
    ScriptingObjectPtr GCHandleGetTarget(uint32_t handle) override;

    const char* ClassGetImageName(ScriptingClassPtr klass) override;
    ScriptingTypePtr ClassGetType(ScriptingClassPtr klass) override;
    ScriptingClassPtr ClassGetElementClass(ScriptingClassPtr klass) override;
    bool ClassIsEnum(ScriptingClassPtr klass) override;
    bool ClassIsValueType(ScriptingClassPtr klass) override;
    uint32_t ClassGetFlags(ScriptingClassPtr klass) override;
    int ClassGetInstanceSize(ScriptingClassPtr klass) override;
    ScriptingObjectPtr ClassToSystemType(ScriptingClassPtr klass) override;
    ScriptingClassPtr SystemTypeToClass(ScriptingObjectPtr systemType) override;
    ScriptingClassPtr TypeGetClass(ScriptingTypePtr type) override;
    int TypeGetKind(ScriptingTypePtr type) override;
    bool TypeIsGenericParameter(ScriptingTypePtr type) override;
    EngineString TypeGetName(ScriptingTypePtr type) override;
    uintptr_t ClassGetUserData(ScriptingClassPtr klass) override;

    ScriptingFieldPtr ClassGetFields(ScriptingClassPtr klass, void** iterator) override;
    ScriptingFieldPtr ClassGetFieldFromName(ScriptingClassPtr klass, const char* name) override;
    int FieldGetOffset(ScriptingFieldPtr field) override;
    const char* FieldGetName(ScriptingFieldPtr field) override;
    ScriptingTypePtr FieldGetType(ScriptingFieldPtr field) override;
    uint32_t FieldGetFlags(ScriptingFieldPtr field) override;
    ScriptingClassPtr FieldGetParent(ScriptingFieldPtr field) override;
    bool FieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attribute) override;

    ScriptingTypePtr MethodGetReturnType(ScriptingMethodPtr method) override;
    ScriptingTypePtr MethodGetParamType(ScriptingMethodPtr method, int index) override;
    bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute) override;
    bool ClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attribute) override;
    ScriptingMethodPtr ObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method) override;
    void* MethodGetThunk(ScriptingMethodPtr method) override;

    ScriptingClassPtr GetCommonClass(int index) override;

    // The returned state ties one search together: it goes to the root and statics calls below and
    // at last to EndLiveness.
    ScriptingLivenessState* BeginLiveness(ScriptingClassPtr filter, size_t hint, ScriptingLivenessCallback callback,
                                          void* userData) override;
    void LivenessFromRoot(ScriptingObjectPtr root, ScriptingLivenessState* state) override;
    void LivenessFromStatics(ScriptingLivenessState* state) override;
    void EndLiveness(ScriptingLivenessState* state) override;

private:
    int m_InstanceIDOffset = -1; // of OrvixEngine.Object's first field; -1 while unknown
    int m_CachedPtrOffset = -1;  // of its second field
    // The engine word of each class that stands for an engine class
    // (classID * 4 + 1, plus 2 for the registration's second flag). Written
    // at assembly loads on the main thread.
    std::unordered_map<ScriptingClassPtr, uintptr_t> m_ClassUserData;
};

// Gives the concrete type, since the engine-object offsets and the clearing of the tags are not
// part of IScriptingRuntime.
MonoScriptingRuntime& GetMonoScriptingRuntime();
