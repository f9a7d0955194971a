#pragma once
#include <atomic>
#include <cstdio>

#include "Platform/Log/PlatformLog.h"

// One function a higher layer fills in for the platform layers (a clock, an
// observer, a maker). The platform layers sit below the engine's slot
// registry, so they keep their own: a second function while one is in place
// is reported and refused, and only the installed function can be cleared,
// by its installer. The function is held atomically: kit, capture and mixer
// threads read it while the main thread installs or clears it.
template<class Function>
class PlatformHookSlot
{
public:
    explicit PlatformHookSlot(const char* name) : m_Name(name), m_Function(nullptr) {}

    const char* GetName() const { return m_Name; }
    // Null while empty.
    Function Get() const { return m_Function.load(std::memory_order_acquire); }
    bool IsInstalled() const { return Get() != nullptr; }

    // False for null and for a second function while one is in place.
    bool Install(Function function)
    {
        if (function == nullptr)
            return false;
        Function expected = nullptr;
        if (m_Function.compare_exchange_strong(expected, function, std::memory_order_acq_rel) || expected == function)
            return true;
        char message[256];
        snprintf(message, sizeof(message), "The platform hook %s is already installed; a second function is refused.",
                 m_Name);
        PlatformErrorString(message);
        return false;
    }

    // Empties the slot when `function` is the installed one.
    void Clear(Function function)
    {
        if (function == nullptr)
            return;
        Function expected = function;
        m_Function.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }

private:
    PlatformHookSlot(const PlatformHookSlot&) = delete;
    PlatformHookSlot& operator=(const PlatformHookSlot&) = delete;

    const char* m_Name;
    std::atomic<Function> m_Function;
};
