// Internal calls of OrvixEngine.CrashReport over the platform's crash-report folder.

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/Files/PathNameUtility.h"
#include "Runtime/Core/Utilities/Environment/PlatformServices.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Interop/ScriptingObjectQueries.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// The regular files of the crash folder, in the folder's listing order.
std::vector<EngineString> ListCrashReports()
{
    std::vector<EngineString> names;
    const EngineString folder = GetPlatformShellServices().GetCrashReportFolder();
    // A shell without a crash folder gives an empty list, the same answer as a folder that cannot
    // be opened, so callers see "no reports" in both cases.
    if (folder.empty())
        return names;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return names;
    while (dirent* entry = readdir(directory))
    {
        // readdir also hands back the folder itself and its parent; both are skipped before a path
        // is built for them.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        // d_name is a bare file name, so stat needs it joined to the folder. The list keeps the
        // bare name, which is the id scripts hand back later.
        const EngineString path = JoinPath(folder, entry->d_name);
        // stat follows symbolic links, so a link to a regular file counts as a report. Subfolders,
        // and entries that vanish between readdir and stat, are left out.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(EngineString(entry->d_name));
    }
    closedir(directory);
    return names;
}

// The report's path when the name is one the folder lists; empty otherwise,
// so a script-given name never reaches a file outside the folder.
EngineString CrashReportPath(ScriptingStringPtr name)
{
    const EngineString id = ICallStringToCpp(name);
    // A name such as "a/b" is refused here, before the folder is read at all.
    if (id.empty() || id.find('/') != EngineString::npos || id == "." || id == "..")
        return EngineString();
    // The folder is listed anew on each lookup, so a report deleted since the script fetched its
    // names is refused. The match is exact, with no trimming or case folding.
    const std::vector<EngineString> names = ListCrashReports();
    if (std::find(names.begin(), names.end(), id) == names.end())
        return EngineString();
    return JoinPath(GetPlatformShellServices().GetCrashReportFolder(), id);
}
}

ScriptingArrayOf<ScriptingStringPtr> CrashReport_CUSTOM_GetReports()
{
    ORVIX_ICALL_GUARD_BEGIN
    const std::vector<EngineString> names = ListCrashReports();
    // With no reports the size is 0 and data() may be null; the script then gets the conversion of
    // an empty range.
    return StringsToScriptingArray(names.data(), names.size());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

// A refused name or an unreadable report leaves both outputs as they were.
void CrashReport_CUSTOM_GetReportData(ScriptingStringPtr name, double* outSeconds, ScriptingStringPtr* outText)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString path = CrashReportPath(name);
    // The service fills these locals, and the script's outputs are assigned only after it reports
    // success.
    double seconds = 0.0;
    EngineString text;
    // The empty path is tested first, so the service is not asked to format a refused name.
    if (path.empty() || !GetPlatformShellServices().FormatCrashReport(path.c_str(), seconds, text))
        return;
    *outSeconds = seconds;
    *outText = ScriptingStringFromEngineString(text);
    ORVIX_ICALL_GUARD_END
}

bool CrashReport_CUSTOM_RemoveReport(ScriptingStringPtr name)
{
    ORVIX_ICALL_GUARD_BEGIN
    const EngineString path = CrashReportPath(name);
    if (path.empty())
    {
        // Only a refused name logs this error; a file that unlink cannot delete answers false
        // without a message.
        ErrorString("CrashReport.Remove: no crash report of that name");
        return false;
    }
    return unlink(path.c_str()) == 0;
    ORVIX_ICALL_GUARD_END
    return false;
}

void RegisterInternalCalls_OrvixEngineCrashReport()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.CrashReport::GetReports", &CrashReport_CUSTOM_GetReports),
        BindInternalCall("OrvixEngine.CrashReport::GetReportData", &CrashReport_CUSTOM_GetReportData),
        BindInternalCall("OrvixEngine.CrashReport::RemoveReport", &CrashReport_CUSTOM_RemoveReport),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
