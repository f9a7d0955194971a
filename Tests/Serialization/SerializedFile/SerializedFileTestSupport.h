/*
 * Lets tests create objects by engine class ID and get small classes of their own instead. Each of
 * the two classes lists its fields once, in a templated Transfer, and the macro points the six
 * virtual entry points at it, so writing, reading, remapping and type trees share one field order.
 * EnsureFileTestClassesRegistered has to run before objects are created by class ID, since it puts
 * the factories in place. Both classes add to one awake log, and that log, like the asset's read
 * hook, is shared by the whole process.
 */
#pragma once
// Shared by the serialized-file and persistent-manager suites: small classes
// with transfers, registered in place of their engine classes, and helpers
// that build files with the writer.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Managers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/SerializedFile/SerializedFileWriter.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Tests/Common/TestTempFolder.h"
#include "Tests/Core/Objects/ObjectTestSupport.h"
#include "Tests/Serialization/TransferTestSupport.h"

// The six transfer entry points, defined in the class (the macros of the
// engine define them out of line, once per class).
#define TEST_OBJECT_SERIALIZE()                                                          \
    void TransferStreamWrite(SequentialWriter& t) override { Transfer(t); }             \
    void TransferStreamRead(SequentialReader& t) override { Transfer(t); }              \
    void TransferRemapPPtrs(PPtrRemapTransfer& t) override { Transfer(t); }             \
    void TransferStreamReadSwapped(SequentialReader& t) override { Transfer(t); }       \
    void TransferTypeTree(TypeTreeGenerator& t) override                                \
    {                                                                                   \
        t.BeginTransfer("Base", GetClassName(), this, 0);                               \
        Transfer(t);                                                                    \
        t.EndTransfer();                                                                \
    }                                                                                   \
    void TransferTypeTreeRead(TypeTreeReader& t) override                               \
    {                                                                                   \
        ConversionFunction* converter = nullptr;                                        \
        int result = t.BeginTransfer("Base", GetClassName(), &converter, false);        \
        if (result == TypeTreeReader::kFieldAbsent)                                     \
            return;                                                                     \
        if (result == TypeTreeReader::kFieldTypeDiffers)                                \
        {                                                                               \
            if (converter != nullptr)                                                   \
                converter(this, t);                                                     \
        }                                                                               \
        else                                                                            \
            Transfer(t);                                                                \
        t.EndTransfer();                                                                \
    }

// Objects awoken after loading, in order (instance IDs).
inline std::vector<int>& AwakeLog()
{
    // The static of an inline function is one object for the whole program, so the source files
    // that include this header share the log. Nothing here empties it: a test that checks the
    // order clears it first.
    static std::vector<int> log;
    return log;
}

// A named asset (registered as TextAsset) with a value, an array and two references.
class FileTestAsset : public NamedObject
{
public:
    // The array gets the same label as the object, so its values are allocated under that label
    // too.
    explicit FileTestAsset(MemLabelIdentifier label) : NamedObject(label), m_Values(label) {}
    static constexpr int kClassID = ClassID_TextAsset;
    typedef FileTestAsset ClassIDOwner;
    int GetClassIDVirtual() const override { return kClassID; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override
    {
        lastMode = mode;
        AwakeLog().push_back(GetInstanceID());
    }
    void OnLoadedOnLoadingThread() override { readOnLoadingThread = true; }
    // In the guided read an absent "Base" leaves the fields as they were and skips EndTransfer,
    // because nothing was begun. When the type differs, Transfer is not run: a converter does the
    // work if there is one, and the transfer is then closed as usual.
    TEST_OBJECT_SERIALIZE()

    // Runs right after the sequential read of an asset's fields, while the
    // persistent manager is still reading it.
    static void (*&ReadHook())(FileTestAsset&)
    {
        // Returned by reference, so a test installs its hook by assigning to ReadHook(). It stays
        // installed for later reads until null is assigned again.
        static void (*hook)(FileTestAsset&) = nullptr;
        return hook;
    }

    // The order of these calls is the order of the bytes in a sequential stream, which carries no
    // names. Moving a field changes the layout for writer and reader alike.
    template<class T>
    void Transfer(T& t)
    {
        NamedObject::Transfer(t);
        t.Transfer(m_Value, "m_Value");
        t.Transfer(m_Values, "m_Values");
        t.Transfer(m_Ref, "m_Ref");
        t.Transfer(m_Other, "m_Other");
        t.Transfer(m_Link, "m_Link");
        // Stands behind the last field, so that the hook sees an asset whose own fields have all
        // been transferred.
        if (t.IsReading() && ReadHook() != nullptr)
            ReadHook()(*this);
    }

    int32_t m_Value = 0;
    dynamic_array<int32_t> m_Values;
    PPtr<Object> m_Ref;
    PPtr<Object> m_Other;
    ImmediatePtr<Object> m_Link; // resolved while reading: a placeholder when not loaded
    // Stays -1 until OnCreatedOrLoaded runs, which tells an object that was never awoken from one
    // that was.
    int lastMode = -1;
    bool readOnLoadingThread = false;
};

// A global manager (registered as PhysicsManager).
class FileTestManager : public GlobalGameManager
{
public:
    explicit FileTestManager(MemLabelIdentifier label) : GlobalGameManager(label) {}
    int GetClassIDVirtual() const override { return ClassID_PhysicsManager; }
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override
    {
        lastMode = mode;
        AwakeLog().push_back(GetInstanceID());
    }
    TEST_OBJECT_SERIALIZE()

    template<class T>
    void Transfer(T& t)
    {
        GlobalGameManager::Transfer(t);
        t.Transfer(m_Gravity, "m_Gravity");
        t.Transfer(m_Asset, "m_Asset");
    }

    float m_Gravity = -9.81f;
    PPtr<Object> m_Asset;
    int lastMode = -1;
};

inline Object* FileTestAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<FileTestAsset>(label);
}
inline Object* FileTestManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<FileTestManager>(label);
}
inline void RegisterClass_FileTestAsset()
{
    // The registration below names NamedObject as its base, so that class needs its record first.
    // The null check keeps it from being registered twice when something else got there earlier.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    // The class keeps the engine's ID and name, while the size and the factory are those of the
    // test class; the two must belong together.
    Object::RegisterClass(ClassID_TextAsset, ClassID_NamedObject, "TextAsset", sizeof(FileTestAsset),
                          FileTestAssetFactory, false, false);
}
inline void RegisterClass_FileTestManager()
{
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_PhysicsManager, ClassID_GlobalGameManager, "PhysicsManager",
                          sizeof(FileTestManager), FileTestManagerFactory, false, false);
}

// Installs the test classes in place of their engine classes, then registers every class.
inline void EnsureFileTestClassesRegistered()
{
    static bool done = false;
    if (!done)
    {
        done = true;
        // The overrides go in before EnsureClassesRegistered, which is the call that registers the
        // classes. They are installed once per process, while that call is made every time.
        OverrideRegisterClassFunction(ClassID_TextAsset, &RegisterClass_FileTestAsset);
        OverrideRegisterClassFunction(ClassID_PhysicsManager, &RegisterClass_FileTestManager);
    }
    EnsureClassesRegistered();
}

template<class T>
T* MakeRuntimeObject()
{
    T* object = NewObjectWithLabel<T>(kMemBaseObject);
    // References name their target by instance ID, so an object needs one before anything can
    // point at it. The caller has to destroy the object.
    Object::AssignNewInstanceID(object);
    return object;
}

inline std::string TestTempDirectory(const char* name)
{
    // Parameterised test names hold '/'.
    std::string prefix = std::string("orvix_sfile_tests_") + name + "_";
    // A slash left in the prefix would be taken for a folder separator. The name "Load/0" gives
    // "orvix_sfile_tests_Load_0_".
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    return MakeTestTempFolder(prefix.c_str());
}
