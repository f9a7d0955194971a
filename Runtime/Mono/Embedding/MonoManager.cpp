/*
 * Loads the game's managed assemblies from the data folder into the script runtime and keeps the
 * tables that lead from engine classes to managed ones. Creating or loading the manager runs
 * ReloadAssembly, which drops the managed state, loads the engine assembly alone, then the script
 * assemblies, and finally rebuilds the class tables. Assembly names and images share one index,
 * with the engine assembly at 0 and a null image for one that is not loaded. The vtable table is
 * also published through file-level statics, which have to be reset whenever the manager's own
 * array is cleared or goes away.
 */
#include "Runtime/Mono/Embedding/MonoManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Logging/LogAssertHooks.h"
#include "Runtime/Core/Managers/ManagerContext.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Threads/HighResolutionClock.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/FileSystems/FileHelpers.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Mono/Embedding/AssemblyImageCheck.h"
#include "Runtime/Mono/Embedding/SymbolFileCheck.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Embedding/ScriptingRuntimeMono.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"

namespace
{
const char* const kEngineAssemblyName = "OrvixEngine.dll";
// The folder of the data that holds the assemblies.
const char* const kManagedFolder = "Managed";
const char* const kMonoManagerSourceFile = "Runtime/Mono/MonoManager";

// Borrowed view of the manager's m_ClassIDToVTable storage, kept as pointer and count so that a
// lookup by class ID needs no manager. It owns nothing.
ScriptingVTablePtr* s_ClassIDToVTable = nullptr;
int s_ClassIDToVTableSize = 0;

Object* MonoManagerFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<MonoManager>(label);
}

MonoImage* AsImage(ScriptingImagePtr image)
{
    return reinterpret_cast<MonoImage*>(image);
}

// The whole file, or false (a missing file, a failed or short read).
bool ReadAssemblyFile(const EngineString& path, EngineString& outBytes)
{
    outBytes.clear();
    if (!FileExists(path.c_str()))
        return false;
    // An empty file counts as a failure, so a caller that gets true can take the address of the
    // first byte.
    return ReadWholeFileToString(outBytes, path.c_str()) && !outBytes.empty();
}

// The symbols beside an assembly reach the runtime only once checked. It
// would otherwise read the file itself as it loads the assembly, and a
// damaged one ends the process at the first stack trace: damaged symbols
// are replaced by symbols that hold nothing, and traces go without lines.
// The module's GUID is the first of its GUID heap, as the runtime takes it.
void OpenDebugSymbols(MonoImage* image, const EngineString& assemblyPath, const uint8_t* moduleGuid)
{
    const EngineString path = assemblyPath + ".mdb";
    if (!FileExists(path.c_str()))
        return;
    EngineString bytes, problem;
    // The runtime call below takes the size as an int, and 0x7fffffff is the largest value that
    // fits.
    if (!ReadWholeFileToString(bytes, path.c_str()) || bytes.size() > 0x7fffffff)
        problem = "the file cannot be read";
    else
        CheckSymbolFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), moduleGuid, problem);
    // The problem text is the only signal used here: empty means the symbols are used as read, and
    // anything else, a failed read included, swaps in the empty set.
    if (!problem.empty())
    {
        PrintConsoleLog("The debug symbols %s are damaged: %s\n", path.c_str(), problem.c_str());
        bytes = MakeEmptySymbolFile(moduleGuid);
    }
    mono_debug_open_image_from_memory(image, reinterpret_cast<const mono_byte*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
}

void ReportAssemblyFailure(const EngineString& relativePath, int context)
{
    EngineString message("Loading script assembly \"");
    message += relativePath;
    message += "\" failed!";
    ReportMessageAtFileLine(message.c_str(), kLogModeError, kMonoManagerSourceFile, __LINE__, context);
}
}

MonoManager::MonoManager(MemLabelIdentifier label)
    : ScriptingManager(label)
    , m_AssemblyImages(kMemScriptManager)
    , m_ClassIDToVTable(kMemScriptManager)
{
}

MonoManager::~MonoManager()
{
    // The statics are reset only if they still show this manager's array, so destroying one
    // manager does not wipe a table that another has published.
    if (s_ClassIDToVTable == m_ClassIDToVTable.data())
    {
        s_ClassIDToVTable = nullptr;
        s_ClassIDToVTableSize = 0;
    }
    m_ClassIDToVTable.clear_dealloc();
    m_AssemblyNames.clear();
    m_AssemblyImages.clear_dealloc();
}

void MonoManager::MainThreadCleanup()
{
    // The published table goes before the base class cleans up, so nothing can reach a vtable
    // through it from here on.
    s_ClassIDToVTable = nullptr;
    s_ClassIDToVTableSize = 0;
    SetReportMessagePreHook(nullptr);
    ScriptingManager::MainThreadCleanup();
}

void MonoManager::OnCreatedOrLoaded(AwakeFromLoadMode mode)
{
    ScriptingManager::OnCreatedOrLoaded(mode);
    // The result is dropped here, so a failed load shows only in the log and in the null image
    // slots.
    ReloadAssembly();
}

// Accepts a bare file name only: "Game.dll" passes, while "../Game.dll" and "sub\Game.dll" fail on
// their separators. The two dot names hold no separator and need their own test.
bool MonoManager::IsSafeAssemblyFileName(const EngineString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find('/') == EngineString::npos && name.find('\\') == EngineString::npos;
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    // Slots of assemblies that are not loaded hold null, so a null image must not be compared with
    // them; it gives -1 like an unknown one.
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (image != nullptr && m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns true when something failed, not when it worked. Each name whose bit is set is loaded
// into the image slot of the same index; a name whose bit is clear has its slot emptied.
bool MonoManager::LoadAssemblies(const dynamic_array<bool>& bits)
{
    bool failed = false;
    bool attemptedEngineAssembly = false;
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // A bit array shorter than the name list leaves the remaining names unselected.
        if (i >= bits.size() || !bits[i])
        {
            if (i < m_AssemblyImages.size())
                m_AssemblyImages[i] = nullptr;
            continue;
        }
        // The array grows only when a selected index needs it. Starting empty with bits 0 and 3
        // set, it has one slot after index 0 and four after index 3, with 1 and 2 null.
        if (m_AssemblyImages.size() < i + 1)
            m_AssemblyImages.resize_initialized(i + 1, nullptr);
        // The first two slots keep an image they already have. ReloadAssembly relies on this: its
        // second pass sets bit 0 again, which keeps the engine image, where a clear bit would
        // empty the slot.
        if (i <= 1 && m_AssemblyImages[i] != nullptr)
            continue;
        if (i <= 1)
            attemptedEngineAssembly = true;

        const EngineString& name = m_AssemblyNames[i];
        const EngineString relativePath = JoinPath(kManagedFolder, name);
        MonoImage* loaded = nullptr;
        EngineString bytes;
        // Names come from data: only plain file names inside the folder.
        if (IsSafeAssemblyFileName(name))
        {
            const EngineString absolutePath = PathToAbsolute(relativePath.c_str());
            if (ReadAssemblyFile(absolutePath, bytes))
            {
                MonoImageOpenStatus status = MONO_IMAGE_OK;
                MonoImage* opened = nullptr;
                // The runtime's loader ends the process on damaged metadata.
                EngineString problem;
                AssemblyImageLayout layout;
                // The first true asks the runtime to copy the data, since this buffer dies at the
                // end of the iteration. The layout filled here also gives the GUID position used
                // for the symbols.
                if (CheckAssemblyImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), problem, &layout))
                    opened = mono_image_open_from_data_with_name(&bytes[0], static_cast<uint32_t>(bytes.size()), true,
                                                                 &status, false, absolutePath.c_str());
                else
                    PrintConsoleLog("The assembly %s is damaged: %s\n", absolutePath.c_str(), problem.c_str());
                if (opened == nullptr)
                    PrintConsoleLog("Failed loading assembly %s\n", absolutePath.c_str());
                else
                {
                    PrintConsoleLog("Loading %s into Orvix Child Domain\n", absolutePath.c_str());
                    // The GUID heap offset counts from the start of the file, so it is added to
                    // the file's bytes, which are still alive at this point.
                    OpenDebugSymbols(opened, absolutePath,
                                     reinterpret_cast<const uint8_t*>(bytes.data()) + layout.guids.offset);
                    MonoAssembly* assembly = mono_assembly_load_from_full(opened, absolutePath.c_str(), &status, false);
                    if (assembly == nullptr)
                    {
                        // No assembly took the image over, so the reference from opening it is
                        // released here.
                        mono_image_close(opened);
                        PrintConsoleLog("Failed loading assembly '%s'\n", absolutePath.c_str());
                    }
                    else
                    {
                        // The image is taken from the assembly, because the reference held through
                        // the opened one is given up on the next line.
                        loaded = mono_assembly_get_image(assembly);
                        mono_image_close(opened); // the assembly keeps its own reference
                    }
                }
            }
        }
        // A refused name, an unreadable file, damaged metadata and a failed load all end up here.
        // The loop goes on, so one bad assembly does not keep the later ones from loading.
        if (loaded == nullptr)
        {
            m_AssemblyImages[i] = nullptr;
            ReportAssemblyFailure(relativePath, GetInstanceID());
            failed = true;
            continue;
        }
        m_AssemblyImages[i] = reinterpret_cast<ScriptingImagePtr>(loaded);
        // Index 0 is taken to be the engine assembly, and its Object class is handed to the
        // scripting runtime as soon as the image is there.
        if (i == 0)
            GetMonoScriptingRuntime().SetEngineObjectClass(
                reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(loaded, "OrvixEngine", "Object")));
    }
    // In ReloadAssembly only the first pass gets here with the flag set; the second finds slot 0
    // filled and skips it, so the handler is not registered twice.
    if (attemptedEngineAssembly)
        CallStaticMethodByName("UnhandledExceptionHandler", "RegisterUECatcher", nullptr);
    return failed;
}

// Empties the tables and the published pointer together, so that no reader keeps a pointer into a
// cleared array.
void MonoManager::ClearClassTables()
{
    m_ClassIDToClass.clear();
    m_ClassToClassID.clear();
    m_ClassIDToVTable.clear();
    s_ClassIDToVTable = nullptr;
    s_ClassIDToVTableSize = 0;
    m_CommonClasses.Clear();
}

// Works in a fixed order: finish preloading, release scripts and wrappers, empty the image slots,
// load the engine assembly, load the rest, rebuild the tables. An engine failure ends it early
// with empty tables; a script failure changes only the result.
MonoManager::AssemblyLoadResult MonoManager::ReloadAssembly()
{
    if (!IsScriptingRuntimeInitialized())
        return kFailedLoadingEngineAssembly;

    PrintConsoleLog("Begin MonoManager ReloadAssembly\n");
    const uint64_t start = GetHighResolutionTicks();

    // Queued preload work is drained first, as it would otherwise overlap with the dropping of
    // wrappers and images below.
    if (PreloadManager* preload = GetPreloadManagerPtr())
    {
        if (preload->HasWork())
            // A held queue was reported by DrainAll, and waiting longer
            // could never end it.
            (void)preload->DrainAll();
    }
    // This only reports the repeated call; the reload still goes ahead.
    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Nothing managed survives a reload: script instances and caches first,
    // then every wrapper.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjectPointers(ClassID_MonoBehaviour, &objects, false);
    for (Object* object : objects)
    {
        if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(object))
            behaviour->ReleaseScriptForReload();
    }
    objects.clear();
    Object::FindAllDerivedObjectPointers(ClassID_Object, &objects, false);
    for (Object* object : objects)
        object->SetCachedScriptingObject(nullptr);

    m_CommonClasses.Clear();
    // Emptying the slots is what makes the engine assembly load again, since LoadAssemblies skips
    // the first two when they are filled.
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        m_AssemblyImages[i] = nullptr;

    // The runtime's core-security layer trusts the platform folders; it
    // runs with security off, as the runtime starts.
    InstallPlatformAssemblyCallback();

    dynamic_array<bool> engineOnly(kMemTempAlloc);
    engineOnly.resize_initialized(2, false);
    engineOnly[0] = true;
    // With an empty name list the loader's loop never runs and reports no failure, so the engine
    // image is tested as well.
    const bool engineFailed = LoadAssemblies(engineOnly) || GetEngineImage() == nullptr;
    CollectManagedHeap();
    if (engineFailed)
    {
        // The array may have fewer than two slots after a failure, hence both limits.
        for (size_t i = 0; i < 2 && i < m_AssemblyImages.size(); ++i)
            m_AssemblyImages[i] = nullptr;
        GetMonoScriptingRuntime().SetEngineObjectClass(nullptr);
        ClearClassTables();
        return kFailedLoadingEngineAssembly;
    }

    // Index 1 is never selected in either pass, so its slot stays null.
    dynamic_array<bool> everything(kMemTempAlloc);
    everything.resize_initialized(m_AssemblyNames.size(), false);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (i == 0)
            everything[i] = true;
        else if (i >= 2)
        {
            // A listed assembly missing from the folder is skipped quietly;
            // an unsafe name is left to the loader, which refuses it aloud.
            const EngineString& name = m_AssemblyNames[i];
            everything[i] = !IsSafeAssemblyFileName(name) || FileExists(JoinPath(kManagedFolder, name).c_str());
        }
    }
    const bool scriptsFailed = LoadAssemblies(everything);

    // Reached even when script assemblies failed, so the engine's own classes stay usable. A class
    // from an assembly that did not load is simply not found.
    RebuildClassIDToScriptingClass();
    FillCommonScriptingClassTable();

    if (Object::FindAllDerivedObjects(ClassID_MonoBehaviour, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0");
    if (Object::FindAllDerivedObjects(ClassID_MonoScript, nullptr, false) != 0)
        ErrorString("Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0");

    // Ticks become nanoseconds and then seconds: 1500000000 ns prints as 1.500.
    PrintConsoleLog("- Completed reload, in %6.3f seconds\n",
                    static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - start)) * 1e-9);
    return scriptsFailed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

void MonoManager::RebuildClassIDToScriptingClass()
{
    // The base class has to run first, because it fills the class table that the vtables are
    // derived from; both are indexed by class ID.
    ScriptingManager::RebuildClassIDToScriptingClass();
    MonoDomain* domain = mono_domain_get();
    m_ClassIDToVTable.clear();
    m_ClassIDToVTable.resize_initialized(m_ClassIDToClass.size(), nullptr);
    for (size_t id = 0; id < m_ClassIDToClass.size(); ++id)
    {
        // An ID without a managed class keeps its null entry, which CreateManagedObjectForClassID
        // answers with null.
        if (m_ClassIDToClass[id] != nullptr && domain != nullptr)
            m_ClassIDToVTable[id] = reinterpret_cast<ScriptingVTablePtr>(
                mono_class_vtable(domain, reinterpret_cast<MonoClass*>(m_ClassIDToClass[id])));
    }
    // Published only once the array has its final size, since resizing can move its storage.
    s_ClassIDToVTable = m_ClassIDToVTable.data();
    s_ClassIDToVTableSize = static_cast<int>(m_ClassIDToVTable.size());
}

void MonoManager::FillCommonScriptingClassTable()
{
    FillCommonScriptingClasses(m_CommonClasses);
    const ScriptingMethod& setProjectFolder = m_CommonClasses.stackTraceUtility_SetProjectFolder;
    if (setProjectFolder.method == nullptr)
        return;
    // Managed code may run only on a thread the runtime knows, so the call is left out otherwise.
    if (!CheckScriptingThreadAttached())
        return;
    EngineString folder = GetCurrentDirectory();
    // The folder is passed with a closing slash, "/data/game" as "/data/game/". An empty one stays
    // empty, as a slash alone would name the root.
    if (!folder.empty())
        folder += '/';
    ScriptingInvocation invocation(setProjectFolder);
    // The exception is fetched from Invoke and logged below, so logging inside the call is turned
    // off to avoid a second report.
    invocation.logException = false;
    invocation.AddString(folder.c_str());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        LogScriptingException(exception, nullptr);
}

// Looks in three places by file name: the runtime's core library, the manager's own list, then
// whatever else the runtime has loaded.
ScriptingClassPtr MonoManager::GetScriptingClass(const char* className, const char* namespaze,
                                                 const char* assemblyFileName) const
{
    if (className == nullptr || assemblyFileName == nullptr || !IsScriptingRuntimeInitialized())
        return nullptr;
    if (namespaze == nullptr)
        namespaze = "";
    if (strcmp(assemblyFileName, "mscorlib.dll") == 0)
        return reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(mono_get_corlib(), namespaze, className));

    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (m_AssemblyNames[i] != assemblyFileName)
            continue;
        // The first listed name that matches settles the search. A listed assembly that is not
        // loaded gives null and does not fall through to the runtime's lookup.
        MonoImage* image = AsImage(GetAssemblyImage(static_cast<int>(i)));
        return image != nullptr ? reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(image, namespaze, className))
                                : nullptr;
    }

    // Not one of ours: an assembly the runtime loaded, by its name.
    EngineString assemblyName(assemblyFileName);
    // The runtime knows assemblies without their extension: "System.Core.dll" is cut at its last
    // dot to "System.Core". In "System.Core" the last dot is followed by "Core", so nothing is
    // cut.
    const size_t dot = assemblyName.rfind('.');
    if (dot != EngineString::npos && assemblyName.compare(dot + 1, EngineString::npos, "dll") == 0)
        assemblyName.resize(dot);
    MonoAssemblyName* name = mono_assembly_name_new(assemblyName.c_str());
    if (name == nullptr)
        return nullptr;
    MonoAssembly* assembly = mono_assembly_loaded(name);
    // Two calls are needed: the first frees what the name structure points to, the second the
    // structure itself.
    mono_assembly_name_free(name);
    mono_free(name);
    if (assembly == nullptr)
        return nullptr;
    return reinterpret_cast<ScriptingClassPtr>(mono_class_from_name(mono_assembly_get_image(assembly), namespaze, className));
}

// A missing engine image counts as a missing class. Both give null, and the error is reported
// unless the caller marks the class as optional.
ScriptingClassPtr MonoManager::GetEngineClass(const char* className, bool optional) const
{
    MonoImage* image = AsImage(GetEngineImage());
    MonoClass* klass = image != nullptr ? mono_class_from_name(image, "OrvixEngine", className) : nullptr;
    if (klass == nullptr && !optional)
    {
        char message[512];
        snprintf(message, sizeof(message), "Mono Class %s couldn't be found! This might lead to random crashes later on!",
                 className);
        ErrorString(message);
    }
    return reinterpret_cast<ScriptingClassPtr>(klass);
}

// The core library is searched first and then the images in index order, so when two hold the same
// class name the earlier one wins.
ScriptingClassPtr MonoManager::FindClassInLoadedImages(const char* className, const char* namespaze) const
{
    if (MonoClass* klass = mono_class_from_name(mono_get_corlib(), namespaze, className))
        return reinterpret_cast<ScriptingClassPtr>(klass);
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        MonoImage* image = AsImage(m_AssemblyImages[i]);
        if (image == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(image, namespaze, className))
            return reinterpret_cast<ScriptingClassPtr>(klass);
    }
    return nullptr;
}

ScriptingMethodPtr MonoManager::FindEngineStaticMethod(const char* className, const char* methodName) const
{
    static const char* const kNamespaces[] = {"OrvixEngine", "OrvixEditor", "OrvixEditorInternal"};
    for (const char* namespaze : kNamespaces)
    {
        MonoClass* klass = reinterpret_cast<MonoClass*>(FindClassInLoadedImages(className, namespaze));
        // The first namespace that has the class decides: if the method is missing there, the
        // result is null and later namespaces are not tried. The -1 matches a method with any
        // number of parameters.
        if (klass != nullptr)
            return reinterpret_cast<ScriptingMethodPtr>(mono_class_get_method_from_name(klass, methodName, -1));
    }
    return nullptr;
}

ScriptingObjectPtr MonoManager::CreateManagedObjectForClassID(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToVTable.size())
        return nullptr;
    MonoVTable* vtable = reinterpret_cast<MonoVTable*>(m_ClassIDToVTable[classID]);
    // This allocates the object without running a constructor.
    return vtable != nullptr ? reinterpret_cast<ScriptingObjectPtr>(mono_object_new_specific(vtable)) : nullptr;
}

// Replaces the text only on success; with no managed method, an unattached thread or an exception,
// the caller's string stays as it was.
void MonoManager::PostprocessStackTrace(const char* text, EngineString& inOut) const
{
    const ScriptingMethod& postprocess = m_CommonClasses.stackTraceUtility_PostprocessStacktrace;
    if (postprocess.method == nullptr)
        return;
    if (!CheckScriptingThreadAttached())
        return;
    MonoString* trace = mono_string_new(mono_domain_get(), text != nullptr ? text : "");
    mono_bool strip = true;
    // The runtime takes reference arguments as the object pointer itself and value types by
    // address, hence the mix.
    void* args[2] = {trace, &strip};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(reinterpret_cast<MonoMethod*>(postprocess.method), nullptr, args, &exception);
    if (exception != nullptr)
    {
        PrintConsoleLog("Failed to postprocess stacktrace\n");
        return;
    }
    inOut = ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(result));
}

MonoManager* GetMonoManagerPtr()
{
    return ObjectCast<MonoManager>(GetManagerFromContext(kMonoManagerIndex));
}

MonoManager& GetMonoManager()
{
    // Needs an existing manager; code that may run without one has to test GetMonoManagerPtr
    // instead.
    return *GetMonoManagerPtr();
}

ScriptingVTablePtr* GetClassIDToVTableTable()
{
    // The pointer is borrowed and goes stale at the next rebuild or clearing of the tables, so it
    // should be fetched anew and used with the matching size.
    return s_ClassIDToVTable;
}

int GetClassIDToVTableTableSize()
{
    return s_ClassIDToVTableSize;
}

void RegisterClass_MonoManager()
{
    // The base class has to be on record before a class can be registered under it, so it is added
    // here if nothing else has done so.
    if (Object::GetClassRecord(ClassID_GlobalGameManager) == nullptr)
        RegisterClassByID(ClassID_GlobalGameManager);
    Object::RegisterClass(ClassID_MonoManager, ClassID_GlobalGameManager, "MonoManager", sizeof(MonoManager),
                          MonoManagerFactory, false, false);
}
