// The seam check's fixture: a module whose class initialisers make its
// manager, directly or in a function they call, or register a binding there,
// and a hook that two modules install.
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
    RegisterQuietStatics();
}

void InitializeClass_Indirect()
{
    RegisterMessageHandler(ClassID_Indirect, kOnIndirect, &OnIndirect);
    MakeIndirectManager();
}

void InitializeClass_Bound()
{
    RegisterBoundBindings(ClassID_Bound);
}

void CleanupClass_Bound()
{
    ForgetBoundBindings();
}

void StartSample()
{
    OverrideRegisterClassFunction(ClassID_Sample, &RegisterClass_Sample, &InitializeClass_Sample);
    OverrideRegisterClassFunction(ClassID_Quiet, &RegisterClass_Quiet, &InitializeClass_Quiet);
    OverrideRegisterClassFunction(ClassID_Listed, &RegisterClass_Listed, &CreateListedManager);
    OverrideRegisterClassFunction(ClassID_Indirect, &RegisterClass_Indirect, &InitializeClass_Indirect);
    OverrideRegisterClassFunction(ClassID_Bound, &RegisterClass_Bound, &InitializeClass_Bound, nullptr,
                                  &CleanupClass_Bound);
    GetSampleHook().Install(&ObserveSample);
}
