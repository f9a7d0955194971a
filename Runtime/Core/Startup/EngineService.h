#pragma once

// Reports that a second implementation of a service interface was installed
// while one is in place; the second is refused.
void ReportServiceAlreadyInstalled(const char* interfaceName);

// One installable service interface: what the engine asks of one subsystem.
// Until the subsystem installs its implementation, the interface's own base
// class answers (it does nothing, or says "nothing there"), so the engine
// runs without the subsystem. A subsystem installs once, from its module
// registration; a second install while one is in place is reported and
// refused. Uninstall restores the default. Installed objects are not owned
// and must outlive their installation. Install and uninstall at start-up,
// shutdown or in tests, while nothing else uses the service.
template<class Interface>
class EngineServiceSlot
{
public:
    explicit EngineServiceSlot(const char* interfaceName) : m_Name(interfaceName), m_Installed(nullptr) {}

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
            ReportServiceAlreadyInstalled(m_Name);
            return false;
        }
        m_Installed = service;
        return true;
    }

    // Only the installed implementation can uninstall itself.
    void Uninstall(Interface* service)
    {
        if (service != nullptr && service == m_Installed)
            m_Installed = nullptr;
    }

private:
    EngineServiceSlot(const EngineServiceSlot&) = delete;
    EngineServiceSlot& operator=(const EngineServiceSlot&) = delete;

    const char* m_Name;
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
