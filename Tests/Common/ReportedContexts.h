#pragma once
// Records every reported message with the instance ID it names as its
// context (0 for none) while alive.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Logging/LogAssertHooks.h"

class ReportedContexts
{
public:
    ReportedContexts()
    {
        Reports().clear();
        SetReportMessagePreHook(&Hook);
    }
    ~ReportedContexts() { SetReportMessagePreHook(nullptr); }
    ReportedContexts(const ReportedContexts&) = delete;
    ReportedContexts& operator=(const ReportedContexts&) = delete;

    const std::vector<std::pair<std::string, int>>& All() const { return Reports(); }

private:
    static std::vector<std::pair<std::string, int>>& Reports()
    {
        static std::vector<std::pair<std::string, int>> reports;
        return reports;
    }
    static void Hook(const EngineString& message, EngineString&, EngineString&, int, EngineString&, int&, int, int context)
    {
        Reports().push_back({message.c_str(), context});
    }
};
