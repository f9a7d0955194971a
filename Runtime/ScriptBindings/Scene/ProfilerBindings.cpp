// Internal calls of OrvixEngine.Profiler, OrvixEngine.RuntimeUndo and
// OrvixEngineInternal.Reproduction: the profiler is not part of the player,
// undo does nothing at run time, and reproduction capture is for internal builds.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Logs an error and returns, raising nothing, so a script that sets a profiler property carries
// on.
void ReportProfilerMissing()
{
    ErrorString("Profiler is not supported in this build");
}

// One function stands behind three boolean getters: get_supported, get_enableBinaryLog and
// get_enabled. Giving one of them a real answer means binding it to a function of its own.
bool ProfilerAnswersFalse()
{
    return false;
}

// Shared in the same way by the used heap size and the two Mono sizes, so a 0 from them is a fixed
// answer and not a measurement.
uint32_t ProfilerAnswersZero()
{
    return 0;
}

uint32_t ProfilerTotal(size_t bytes)
{
    // Scripts receive 32 bits. Where size_t is wider, the high bits are dropped: 5 GiB, 5368709120
    // bytes, arrives as 1073741824.
    return static_cast<uint32_t>(bytes);
}
}

ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    // Reading the log file name is quiet and gives null; only setting it logs the error.
    return nullptr;
}

void Profiler_Set_Custom_PropLogFile(ScriptingStringPtr)
{
    ReportProfilerMissing();
}

// Bound to both set_enabled and set_enableBinaryLog. The value is not looked at, so setting false
// logs the error as well.
void Profiler_Set_Custom_PropFlag(bool)
{
    ReportProfilerMissing();
}

// Ignored without a message, unlike the setters.
void Profiler_CUSTOM_AddFramesFromFile(ScriptingStringPtr)
{
}

// Sampling calls do nothing and log nothing, so they can stay in code that runs every frame
// without filling the log. Begin and end need not be paired here, as no state is kept.
void Profiler_CUSTOM_BeginSample(ScriptingStringPtr, ScriptingRef<Object>)
{
}

void Profiler_CUSTOM_BeginSampleOnly(ScriptingStringPtr)
{
}

void Profiler_CUSTOM_EndSample()
{
}

int Profiler_CUSTOM_GetRuntimeMemorySize(ScriptingRef<Object>)
{
    // The object is not resolved, so a null or destroyed one also gives 0 and raises nothing here.
    return 0;
}

uint32_t Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    // The three memory totals are real figures from the heap manager, even though get_supported
    // answers false.
    return ProfilerTotal(GetHeapManager().GetTotalAllocatedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalReservedMemory()
{
    return ProfilerTotal(GetHeapManager().GetTotalReservedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    // Asked of the heap manager directly, not worked out as reserved minus allocated from the two
    // narrowed totals.
    return ProfilerTotal(GetHeapManager().GetTotalUnusedReservedMemory());
}

// Nothing is done at all, the reparenting included: the transform keeps its parent after this
// call.
void RuntimeUndo_CUSTOM_SetTransformParent(ScriptingRef<Transform>, ScriptingRef<Transform>, ScriptingStringPtr)
{
}

void RuntimeUndo_CUSTOM_RecordObject(ScriptingRef<Object>, ScriptingStringPtr)
{
}

// The array is not read, so its length and any null elements make no difference.
void RuntimeUndo_CUSTOM_RecordObjects(ScriptingArrayOf<Object>, ScriptingStringPtr)
{
}

void Reproduction_CUSTOM_CaptureScreenshot()
{
    // The one call in this group that raises, and it does so on each use.
    RaiseOrvixException("This method only works with internal development builds.");
}

void RegisterInternalCalls_OrvixEngineProfiler()
{
    // Several names may share one function, as long as its signature fits each managed
    // declaration.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.Profiler::get_supported", &ProfilerAnswersFalse),
        BindInternalCall("OrvixEngine.Profiler::get_logFile", &Profiler_Get_Custom_PropLogFile),
        BindInternalCall("OrvixEngine.Profiler::set_logFile", &Profiler_Set_Custom_PropLogFile),
        BindInternalCall("OrvixEngine.Profiler::get_enableBinaryLog", &ProfilerAnswersFalse),
        BindInternalCall("OrvixEngine.Profiler::set_enableBinaryLog", &Profiler_Set_Custom_PropFlag),
        BindInternalCall("OrvixEngine.Profiler::get_enabled", &ProfilerAnswersFalse),
        BindInternalCall("OrvixEngine.Profiler::set_enabled", &Profiler_Set_Custom_PropFlag),
        BindInternalCall("OrvixEngine.Profiler::AddFramesFromFile", &Profiler_CUSTOM_AddFramesFromFile),
        BindInternalCall("OrvixEngine.Profiler::BeginSample", &Profiler_CUSTOM_BeginSample),
        BindInternalCall("OrvixEngine.Profiler::BeginSampleOnly", &Profiler_CUSTOM_BeginSampleOnly),
        BindInternalCall("OrvixEngine.Profiler::EndSample", &Profiler_CUSTOM_EndSample),
        BindInternalCall("OrvixEngine.Profiler::get_usedHeapSize", &ProfilerAnswersZero),
        BindInternalCall("OrvixEngine.Profiler::GetRuntimeMemorySize", &Profiler_CUSTOM_GetRuntimeMemorySize),
        BindInternalCall("OrvixEngine.Profiler::GetMonoHeapSize", &ProfilerAnswersZero),
        BindInternalCall("OrvixEngine.Profiler::GetMonoUsedSize", &ProfilerAnswersZero),
        BindInternalCall("OrvixEngine.Profiler::GetTotalAllocatedMemory", &Profiler_CUSTOM_GetTotalAllocatedMemory),
        BindInternalCall("OrvixEngine.Profiler::GetTotalUnusedReservedMemory",
                         &Profiler_CUSTOM_GetTotalUnusedReservedMemory),
        BindInternalCall("OrvixEngine.Profiler::GetTotalReservedMemory", &Profiler_CUSTOM_GetTotalReservedMemory),
        BindInternalCall("OrvixEngine.RuntimeUndo::SetTransformParent", &RuntimeUndo_CUSTOM_SetTransformParent),
        BindInternalCall("OrvixEngine.RuntimeUndo::RecordObject", &RuntimeUndo_CUSTOM_RecordObject),
        BindInternalCall("OrvixEngine.RuntimeUndo::RecordObjects", &RuntimeUndo_CUSTOM_RecordObjects),
        BindInternalCall("OrvixEngineInternal.Reproduction::CaptureScreenshot", &Reproduction_CUSTOM_CaptureScreenshot),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
