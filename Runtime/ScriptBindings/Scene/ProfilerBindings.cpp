// Internal calls of OrvixEngine.Profiler, OrvixEngine.RuntimeUndo and
// OrvixEngineInternal.Reproduction: the profiler is not part of the player,
// undo does nothing at run time, and reproduction capture is for internal builds.

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/HeapManager.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Scene/ScriptingHelpers.h"

namespace
{
void ReportProfilerMissing()
{
    ErrorString("Profiler is not supported in this build");
}

bool ProfilerAnswersFalse()
{
    return false;
}

uint32_t ProfilerAnswersZero()
{
    return 0;
}

uint32_t ProfilerTotal(size_t bytes)
{
    return static_cast<uint32_t>(bytes);
}
}

ScriptingStringPtr Profiler_Get_Custom_PropLogFile()
{
    return nullptr;
}

void Profiler_Set_Custom_PropLogFile(ScriptingStringPtr)
{
    ReportProfilerMissing();
}

void Profiler_Set_Custom_PropFlag(bool)
{
    ReportProfilerMissing();
}

void Profiler_CUSTOM_Ignore1(void*)
{
}

void Profiler_CUSTOM_Ignore2(void*, void*)
{
}

void Profiler_CUSTOM_EndSample()
{
}

uint32_t Profiler_CUSTOM_GetRuntimeMemorySize(ScriptingObjectPtr)
{
    return 0;
}

uint32_t Profiler_CUSTOM_GetTotalAllocatedMemory()
{
    return ProfilerTotal(GetHeapManager().GetTotalAllocatedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalReservedMemory()
{
    return ProfilerTotal(GetHeapManager().GetTotalReservedMemory());
}

uint32_t Profiler_CUSTOM_GetTotalUnusedReservedMemory()
{
    return ProfilerTotal(GetHeapManager().GetTotalUnusedReservedMemory());
}

void RuntimeUndo_CUSTOM_SetTransformParent(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingStringPtr)
{
}

void Reproduction_CUSTOM_CaptureScreenshot()
{
    RaiseOrvixException("This method only works with internal development builds.");
}

void RegisterInternalCalls_OrvixEngineProfiler()
{
#define PROFILER_ICALL(name, body) {name, reinterpret_cast<const void*>(&body)}
    static const InternalCallEntry kEntries[] = {
        PROFILER_ICALL("OrvixEngine.Profiler::get_supported", ProfilerAnswersFalse),
        PROFILER_ICALL("OrvixEngine.Profiler::get_logFile", Profiler_Get_Custom_PropLogFile),
        PROFILER_ICALL("OrvixEngine.Profiler::set_logFile", Profiler_Set_Custom_PropLogFile),
        PROFILER_ICALL("OrvixEngine.Profiler::get_enableBinaryLog", ProfilerAnswersFalse),
        PROFILER_ICALL("OrvixEngine.Profiler::set_enableBinaryLog", Profiler_Set_Custom_PropFlag),
        PROFILER_ICALL("OrvixEngine.Profiler::get_enabled", ProfilerAnswersFalse),
        PROFILER_ICALL("OrvixEngine.Profiler::set_enabled", Profiler_Set_Custom_PropFlag),
        PROFILER_ICALL("OrvixEngine.Profiler::AddFramesFromFile", Profiler_CUSTOM_Ignore1),
        PROFILER_ICALL("OrvixEngine.Profiler::BeginSample", Profiler_CUSTOM_Ignore2),
        PROFILER_ICALL("OrvixEngine.Profiler::BeginSampleOnly", Profiler_CUSTOM_Ignore1),
        PROFILER_ICALL("OrvixEngine.Profiler::EndSample", Profiler_CUSTOM_EndSample),
        PROFILER_ICALL("OrvixEngine.Profiler::get_usedHeapSize", ProfilerAnswersZero),
        PROFILER_ICALL("OrvixEngine.Profiler::GetRuntimeMemorySize", Profiler_CUSTOM_GetRuntimeMemorySize),
        PROFILER_ICALL("OrvixEngine.Profiler::GetMonoHeapSize", ProfilerAnswersZero),
        PROFILER_ICALL("OrvixEngine.Profiler::GetMonoUsedSize", ProfilerAnswersZero),
        PROFILER_ICALL("OrvixEngine.Profiler::GetTotalAllocatedMemory", Profiler_CUSTOM_GetTotalAllocatedMemory),
        PROFILER_ICALL("OrvixEngine.Profiler::GetTotalUnusedReservedMemory", Profiler_CUSTOM_GetTotalUnusedReservedMemory),
        PROFILER_ICALL("OrvixEngine.Profiler::GetTotalReservedMemory", Profiler_CUSTOM_GetTotalReservedMemory),
        PROFILER_ICALL("OrvixEngine.RuntimeUndo::SetTransformParent", RuntimeUndo_CUSTOM_SetTransformParent),
        PROFILER_ICALL("OrvixEngine.RuntimeUndo::RecordObject", Profiler_CUSTOM_Ignore2),
        PROFILER_ICALL("OrvixEngine.RuntimeUndo::RecordObjects", Profiler_CUSTOM_Ignore2),
        PROFILER_ICALL("OrvixEngineInternal.Reproduction::CaptureScreenshot", Reproduction_CUSTOM_CaptureScreenshot),
    };
#undef PROFILER_ICALL
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
