/*
 * Links slot records into one intrusive list, newest first, and notes the starting module's name
 * so that a slot filled meanwhile can record it as owner.
 */
#include "Runtime/Core/Startup/EngineService.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Strings/Word.h"

void ReportServiceAlreadyInstalled(const char* interfaceName)
{
    ErrorString(Format("%s are already installed; a second implementation is refused.", interfaceName).c_str());
}

void ReportHookAlreadyInstalled(const char* hookName)
{
    ErrorString(Format("The hook %s is already installed; a second function is refused.", hookName).c_str());
}

namespace
{
// Constant-initialised, so slots made during static initialisation join it.
EngineSlotRecord* s_FirstSlot = nullptr;
const char* s_InstallingModule = nullptr;
}

EngineSlotRecord::EngineSlotRecord(const char* name) : m_Name(name), m_Owner(""), m_Installed(false), m_Next(s_FirstSlot)
{
    s_FirstSlot = this;
}

EngineSlotRecord::~EngineSlotRecord()
{
    // Walks the links rather than the records, so unlinking the head needs no special case: `link`
    // is then `&s_FirstSlot` itself.
    for (EngineSlotRecord** link = &s_FirstSlot; *link != nullptr; link = &(*link)->m_Next)
    {
        if (*link == this)
        {
            *link = m_Next;
            break;
        }
    }
}

void EngineSlotRecord::MarkInstalled(bool installed)
{
    m_Installed = installed;
    // Keeps the pointer, not a copy, so the name must outlive the installation. Uninstalling
    // resets the owner to "", even during a module's start.
    m_Owner = installed && s_InstallingModule != nullptr ? s_InstallingModule : "";
}

const EngineSlotRecord* GetFirstEngineSlot()
{
    return s_FirstSlot;
}

void SetInstallingEngineModule(const char* moduleName)
{
    s_InstallingModule = moduleName;
}

const char* GetInstallingEngineModule()
{
    return s_InstallingModule != nullptr ? s_InstallingModule : "";
}
