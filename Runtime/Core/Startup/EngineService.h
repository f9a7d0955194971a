#pragma once
#include <atomic>

// Reports that a second implementation of a service interface was installed
// while one is in place; the second is refused.
void ReportServiceAlreadyInstalled(const char* interfaceName);
// The same for a hook: a second function while one is in place is refused.
void ReportHookAlreadyInstalled(const char* hookName);

// What every slot (a service or a hook) tells the registry: its name, whether
// something is installed and which module installed it. Slots enter the
// registry when first made, so the registry lists every slot used so far;
// tests walk it to see that a module's stop leaves nothing behind.
class EngineSlotRecord
{
public:
    const char* GetName() const { return m_Name; }
    bool IsInstalled() const { return m_Installed; }
    // The module whose start installed what is in place ("" outside a module's start).
    const char* GetOwner() const { return m_Owner; }
    const EngineSlotRecord* GetNext() const { return m_Next; }

protected:
    explicit EngineSlotRecord(const char* name);
    ~EngineSlotRecord();
    void MarkInstalled(bool installed);

private:
    EngineSlotRecord(const EngineSlotRecord&) = delete;
    EngineSlotRecord& operator=(const EngineSlotRecord&) = delete;

    const char* m_Name;
    const char* m_Owner;
    bool m_Installed;
    EngineSlotRecord* m_Next;
};

// The first slot of the registry; GetNext walks the rest.
const EngineSlotRecord* GetFirstEngineSlot();

// The module whose start is running: slots installed meanwhile record it as
// their owner. Null or "" outside a module's start.
void SetInstallingEngineModule(const char* moduleName);
const char* GetInstallingEngineModule();

// One installable service interface: what the engine asks of one subsystem.
// Until the subsystem installs its implementation, the interface's own base
// class answers (it does nothing, or says "nothing there"), so the engine
// runs without the subsystem. A subsystem installs once, from its module
// registration; a second install while one is in place is reported and
// refused. Uninstall restores the default. Installed objects are not owned
// and must outlive their installation. Install and uninstall at start-up,
// shutdown or in tests, while nothing else uses the service.
template<class Interface>
class EngineServiceSlot : public EngineSlotRecord
{
public:
    explicit EngineServiceSlot(const char* interfaceName) : EngineSlotRecord(interfaceName), m_Installed(nullptr) {}

    Interface& Get() { return m_Installed != nullptr ? *m_Installed : m_Default; }
    Interface* GetInstalled() const { return m_Installed; }
    // Whether a subsystem has installed its implementation (the subsystem is present).
    bool IsInstalled() const { return m_Installed != nullptr; }

    bool Install(Interface* service)
    {
        if (service == nullptr || service == m_Installed)
            return service != nullptr;
        if (m_Installed != nullptr)
        {
            ReportServiceAlreadyInstalled(GetName());
            return false;
        }
        m_Installed = service;
        MarkInstalled(true);
        return true;
    }

    // Only the installed implementation can uninstall itself.
    void Uninstall(Interface* service)
    {
        if (service != nullptr && service == m_Installed)
        {
            m_Installed = nullptr;
            MarkInstalled(false);
        }
    }

private:
    Interface* m_Installed; // null: the default answers
    Interface m_Default;
};

// Defines the accessor of a service slot, `GetNameSlot()`, in the .cpp that
// owns it. The slot is made on first use, so it is ready for any caller at
// any time.
#define ORVIX_DEFINE_NAMED_SERVICE_SLOT(Name, Interface)        \
    EngineServiceSlot<Interface>& Get##Name##Slot()             \
    {                                                           \
        static EngineServiceSlot<Interface> s_##Name##Slot(#Name); \
        return s_##Name##Slot;                                  \
    }
#define ORVIX_DEFINE_SERVICE_SLOT(Interface) ORVIX_DEFINE_NAMED_SERVICE_SLOT(Interface, Interface)

// One hook: a single function one area lets another fill in (a factory, a
// callback into a higher area). It holds one function pointer under the same
// rule as a service slot: a module installs it from its start, a second
// install while one is in place is reported and refused, and Uninstall with
// the installed function empties it again. Get() is null while empty; the
// caller then does what the engine does without the area. The function is
// held atomically, so loading, decoding and kit threads may read it while the
// main thread installs or takes it out.
template<class Function>
class EngineHookSlot : public EngineSlotRecord
{
public:
    explicit EngineHookSlot(const char* hookName) : EngineSlotRecord(hookName), m_Function(nullptr) {}

    Function Get() const { return m_Function.load(std::memory_order_acquire); }

    bool Install(Function function)
    {
        if (function == nullptr)
            return false;
        Function expected = nullptr;
        if (!m_Function.compare_exchange_strong(expected, function, std::memory_order_acq_rel))
        {
            if (expected == function)
                return true;
            ReportHookAlreadyInstalled(GetName());
            return false;
        }
        MarkInstalled(true);
        return true;
    }

    // Only the installed function can be taken out.
    void Uninstall(Function function)
    {
        if (function == nullptr)
            return;
        Function expected = function;
        if (m_Function.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            MarkInstalled(false);
    }

private:
    std::atomic<Function> m_Function;
};

// Defines the accessor of a hook slot, `GetNameHook()`, in the .cpp that owns
// it; like a service slot it is made on first use.
#define ORVIX_DEFINE_HOOK_SLOT(Name, Function)              \
    EngineHookSlot<Function>& Get##Name##Hook()              \
    {                                                        \
        static EngineHookSlot<Function> s_##Name##Hook(#Name); \
        return s_##Name##Hook;                               \
    }
