#pragma once
#include <cstdint>
#include <vector>
#include "Runtime/Core/Startup/EngineService.h"
#include "Runtime/Core/Utilities/Strings/EngineString.h"

typedef struct _MonoObject* ScriptingObjectPtr;

// What the scripts' game-service platform asks of the platform layer. Requests
// return at once; the platform answers later by calling the managed platform's
// methods by name. A request the platform cannot take returns false: then
// nothing will answer it and the caller answers the script itself. The default
// (no platform layer) takes nothing and has no player. Main thread, except
// DisposeLeaderboard, which a managed finalizer may call.
class SocialServices
{
public:
    virtual ~SocialServices() {}

    [[nodiscard]] virtual bool Authenticate() { return false; }
    virtual bool IsAuthenticated() { return false; }
    virtual EngineString GetUserName() { return EngineString(); }
    virtual EngineString GetUserID() { return EngineString(); }
    virtual bool IsUnderage() { return false; }
    [[nodiscard]] virtual bool LoadFriends() { return false; }
    [[nodiscard]] virtual bool LoadUsers(const std::vector<EngineString>& /*ids*/) { return false; }
    [[nodiscard]] virtual bool LoadAchievementDescriptions() { return false; }
    [[nodiscard]] virtual bool LoadAchievements() { return false; }
    [[nodiscard]] virtual bool ReportProgress(const EngineString& /*identifier*/, double /*percent*/) { return false; }
    [[nodiscard]] virtual bool ReportScore(int64_t /*score*/, const EngineString& /*category*/) { return false; }
    [[nodiscard]] virtual bool LoadScores(const EngineString& /*category*/) { return false; }
    [[nodiscard]] virtual bool ResetAllAchievements() { return false; }
    virtual void ShowDefaultAchievementBanner(bool /*show*/) {}
    virtual void ShowAchievementsUI() {}
    virtual void ShowLeaderboardUI() {}
    virtual void ShowSpecificLeaderboardUI(const EngineString& /*category*/, int /*timeScope*/) {}

    // A leaderboard request answering through `leaderboard` (a managed
    // GcLeaderboard, not kept alive by this); 0 when there is none.
    virtual intptr_t CreateLeaderboard(ScriptingObjectPtr /*leaderboard*/) { return 0; }
    virtual void LoadLeaderboardScores(intptr_t /*request*/, const EngineString& /*category*/, int /*from*/,
                                       int /*count*/, int /*playerScope*/, int /*timeScope*/)
    {
    }
    virtual void LoadLeaderboardScoresWithUsers(intptr_t /*request*/, const EngineString& /*category*/,
                                                int /*timeScope*/, const std::vector<EngineString>& /*ids*/)
    {
    }
    virtual bool IsLeaderboardLoading(intptr_t /*request*/) { return false; }
    virtual void DisposeLeaderboard(intptr_t /*request*/) {}
};

EngineServiceSlot<SocialServices>& GetSocialServicesSlot();
inline SocialServices& GetSocialServices()
{
    return GetSocialServicesSlot().Get();
}
