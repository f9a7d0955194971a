#pragma once
// Test doubles for the platform layers' hooks (Platform/Hooks/PlatformHookSlot.h).
#include "Platform/Hooks/PlatformHookSlot.h"

// Puts the test's function in a platform hook for its lifetime (null leaves
// it empty), and puts back what was installed before afterwards.
template<class Function>
class ScopedPlatformHook
{
public:
    ScopedPlatformHook(PlatformHookSlot<Function>& hook, Function function) : m_Hook(hook), m_Previous(hook.Get()), m_Function(function)
    {
        m_Hook.Clear(m_Previous);
        if (m_Function != nullptr)
            m_Hook.Install(m_Function);
    }
    ~ScopedPlatformHook()
    {
        m_Hook.Clear(m_Function);
        if (m_Previous != nullptr)
            m_Hook.Install(m_Previous);
    }

private:
    ScopedPlatformHook(const ScopedPlatformHook&) = delete;
    ScopedPlatformHook& operator=(const ScopedPlatformHook&) = delete;

    PlatformHookSlot<Function>& m_Hook;
    Function m_Previous;
    Function m_Function;
};
