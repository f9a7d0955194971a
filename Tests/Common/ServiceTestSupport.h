#pragma once
// Test doubles for the engine's service slots (Core/Startup/EngineService.h).
#include "Runtime/Core/Startup/EngineService.h"

// Restores the default of a slot, whatever was installed.
template<class Interface>
void UninstallService(EngineServiceSlot<Interface>& slot)
{
    slot.Uninstall(slot.GetInstalled());
}

// Puts a test double in a slot for its lifetime, and puts back what was
// installed before (a subsystem's real implementation) afterwards.
template<class Interface>
class ScopedServiceOverride
{
public:
    ScopedServiceOverride(EngineServiceSlot<Interface>& slot, Interface& replacement)
        : m_Slot(slot), m_Replacement(&replacement), m_Previous(slot.GetInstalled())
    {
        m_Slot.Uninstall(m_Previous);
        m_Slot.Install(m_Replacement);
    }
    ~ScopedServiceOverride()
    {
        m_Slot.Uninstall(m_Replacement);
        if (m_Previous != nullptr)
            m_Slot.Install(m_Previous);
    }

private:
    ScopedServiceOverride(const ScopedServiceOverride&) = delete;
    ScopedServiceOverride& operator=(const ScopedServiceOverride&) = delete;

    EngineServiceSlot<Interface>& m_Slot;
    Interface* m_Replacement;
    Interface* m_Previous;
};

// Keeps the function out of template deduction, so a test can pass null.
template<class T>
struct HookFunctionOf
{
    typedef T Type;
};

// Empties a hook and puts the test's function in it (null leaves it empty),
// whatever a module installed: a test that calls this puts back what it found.
template<class Function>
void ReplaceHook(EngineHookSlot<Function>& hook, typename HookFunctionOf<Function>::Type function)
{
    hook.Uninstall(hook.Get());
    if (function != nullptr)
        hook.Install(function);
}

// Puts the test's function in a hook for its lifetime (null leaves it empty),
// and puts back what was installed before (a module's function) afterwards.
template<class Function>
class ScopedHookOverride
{
public:
    ScopedHookOverride(EngineHookSlot<Function>& hook, typename HookFunctionOf<Function>::Type function)
        : m_Hook(hook), m_Previous(hook.Get())
    {
        ReplaceHook(m_Hook, function);
    }
    ~ScopedHookOverride() { ReplaceHook(m_Hook, m_Previous); }

private:
    ScopedHookOverride(const ScopedHookOverride&) = delete;
    ScopedHookOverride& operator=(const ScopedHookOverride&) = delete;

    EngineHookSlot<Function>& m_Hook;
    Function m_Previous;
};
