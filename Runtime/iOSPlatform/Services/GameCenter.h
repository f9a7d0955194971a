#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The scripts' game-service interface (players, friends, achievements,
// scores, leaderboards) over the platform's game service
// (Platform/GameKit). Results reach scripts as calls of static methods of
// GameCenterPlatform (or instance methods of a GcLeaderboard) by name.
//
// The service completes on its own thread; scripts run on the main thread
// only. A completion therefore never calls scripts itself: its calls are
// kept, in order, and the player loop delivers them (DrainGameCenterCalls).
// "Direct" calls of a completion are delivered at the next drain;
// "queued" callbacks one per frame, in the order they were queued.

// The value of a queued callback that has no argument.
const int kGameCenterNoArgument = -1000;

struct GcUserProfileData
{
    std::string userName;
    std::string userID;
    int isFriend = 0;
    bool hasImage = false; // a default image is handed over (textures come later: null)
};

struct GcAchievementDescriptionData
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    int hidden = 0;
    int points = 0;
};

struct GcAchievementData
{
    std::string identifier;
    double percentComplete = 0.0;
    int completed = 0;
    int hidden = 0;
    int lastReportedDate = 0;
};

struct GcScoreData
{
    std::string category;
    int64_t value = 0;
    int date = 0;
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// One call of a script method.
struct GameCenterCall
{
    enum Kind
    {
        kNoArgument,
        kInt,          // intArgument
        kUser,         // user, index
        kDescription,  // description, index
        kImage,        // the texture (null until textures exist), index
        kAchievements, // achievements
        kScores,       // scores
        kScore,        // score
        kRange,        // range (an unsigned 32-bit int)
        kText          // text
    };
    const char* method = "";
    Kind kind = kNoArgument;
    int intArgument = 0;
    int index = 0;
    GcUserProfileData user;
    GcAchievementDescriptionData description;
    std::vector<GcAchievementData> achievements;
    std::vector<GcScoreData> scores;
    GcScoreData score;
    unsigned range = 0;
    std::string text;
    int leaderboard = 0; // 0: a static method of GameCenterPlatform; else the GcLeaderboard's handle
};

// Where the calls go; main thread. The default calls the managed methods by
// name (GameCenterScriptCalls.cpp) where their classes are loaded.
class GameCenterScripts
{
public:
    virtual ~GameCenterScripts() {}
    virtual void Call(const GameCenterCall& call);
};
// Null restores the default (not owned).
void SetGameCenterScripts(GameCenterScripts* scripts);

// --- The callback queue ----------------------------------------------------------
void QueueScriptCallback(const char* method, int value);
void QueueScriptCallbackNoArg(const char* method);
// Main thread, once per frame: every kept direct call up to and including
// the first queued callback.
void DrainGameCenterCalls();
// Drops every kept call (shutdown).
void ClearGameCenterCalls();

// --- Players -------------------------------------------------------------------------
void GameCenterAuthenticate();
bool GameCenterAuthenticated();
std::string GameCenterUserName();
std::string GameCenterUserID();
bool GameCenterUnderage();
void GameCenterLoadFriends();
void GameCenterLoadUsers(const std::vector<std::string>& ids);

// --- Achievements and scores ---------------------------------------------------------
void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const std::string& identifier, double progress);
void GameCenterResetAllAchievements();
void GameCenterShowDefaultAchievementBanner(bool show);
void GameCenterReportScore(int64_t score, const std::string& category);
void GameCenterLoadScores(const std::string& category);

// --- GcLeaderboard ------------------------------------------------------------------
// A new handle (never 0).
int GcLeaderboardCreate();
void GcLeaderboardLoadScores(int handle, const std::string& category, int from, int count, int playerScope,
                             int timeScope);
void GcLeaderboardLoadScoresWithUsers(int handle, const std::string& category, int timeScope,
                                      const std::vector<std::string>& ids);
bool GcLeaderboardLoading(int handle);
// After this no call for the leaderboard reaches scripts, even of a load under way.
void GcLeaderboardDispose(int handle);

// --- The service's views ----------------------------------------------------------
class UIViewController;
// Shown modally over the key window's root view controller; closing them
// dismisses them. Nothing is shown without a root view controller.
void GameCenterShowAchievementsUI();
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const std::string& category, int timeScope);

// Drops the process-wide state (achievement cache, banner flag, leaderboards, kept calls).
void ResetGameCenterState();

// --- The scripts' side ------------------------------------------------------------
// The social services over this glue (Core/Services/SocialServices.h).
[[nodiscard]] bool InstallGameCenterServices();
void UninstallGameCenterServices();
// Lets go of the managed leaderboards the default delivery knows.
void ForgetGameCenterScriptObjects();
