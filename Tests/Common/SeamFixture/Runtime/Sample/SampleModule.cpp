// The seam check's fixture: a module whose class initialiser makes its
// manager, and a hook that two modules install.
#include "Runtime/Sample/SampleManager.h"

typedef void (*SampleHook)();
SampleHook s_SampleObserver = nullptr;

void SetSampleObserver(SampleHook hook)
{
    s_SampleObserver = hook;
}

void InitializeClass_Sample()
{
    s_SampleManager = new SampleManager();
}

void InitializeClass_Quiet()
{
    RegisterRenamedField("Quiet", "m_Old", "m_New");
}

void StartSample()
{
    OverrideRegisterClassFunction(ClassID_Sample, &RegisterClass_Sample, &InitializeClass_Sample);
    OverrideRegisterClassFunction(ClassID_Quiet, &RegisterClass_Quiet, &InitializeClass_Quiet);
    OverrideRegisterClassFunction(ClassID_Listed, &RegisterClass_Listed, &CreateListedManager);
    GetSampleHook().Install(&ObserveSample);
}
