#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The game service the shell's players, achievements and scores go to. This
// platform has no system service: a local one is read from a property-list
// file, or a test drives one; with neither there is none and the game runs
// without (GetGameKitService() answers null). Completion handlers run on
// the service's worker thread, never on the caller's.

struct GKPlayerInfo
{
    std::string playerID;
    std::string alias;
    bool isFriend = false;
    bool underage = false;
    std::vector<uint8_t> photo; // PNG bytes; empty when the player has none
};

struct GKAchievementDescriptionInfo
{
    std::string identifier;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int maximumPoints = 0;
    std::vector<uint8_t> image; // PNG bytes; empty when there is none
};

struct GKAchievementInfo
{
    std::string identifier;
    double percentComplete = 0.0;
    bool hidden = false;
    int64_t lastReportedDate = 0; // seconds since 1970
    bool showsCompletionBanner = false;
    bool IsCompleted() const { return percentComplete >= 100.0; }
};

struct GKScoreInfo
{
    std::string category;
    int64_t value = 0;
    int64_t date = 0; // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int rank = 0;
};

// What a leaderboard load asks for.
struct GKLeaderboardQuery
{
    std::string category;
    std::vector<std::string> playerIDs; // empty: every player of the player scope
    int playerScope = 0;                // 0 global, 1 friends only
    int timeScope = 2;                  // 0 today, 1 week, 2 all time
    int rangeLocation = 1;              // first rank, from 1
    int rangeLength = 10;
};

struct GKLeaderboardResult
{
    std::vector<GKScoreInfo> scores;
    bool hasLocalPlayerScore = false;
    GKScoreInfo localPlayerScore;
    unsigned maxRange = 0;
    std::string title;
};

class GameKitService
{
public:
    typedef std::function<void(bool error)> Done;

    virtual ~GameKitService() {}
    virtual bool IsAuthenticated() = 0;
    virtual GKPlayerInfo GetLocalPlayer() = 0;
    virtual void Authenticate(std::function<void(bool authenticated)> done) = 0;
    virtual void LoadPhoto(const std::string& playerID, std::function<void(const std::vector<uint8_t>& png, bool error)> done) = 0;
    virtual void LoadFriendIDs(std::function<void(const std::vector<std::string>& ids, bool error)> done) = 0;
    virtual void LoadPlayers(const std::vector<std::string>& ids,
                             std::function<void(const std::vector<GKPlayerInfo>& players, bool error)> done) = 0;
    virtual void LoadAchievementDescriptions(
        std::function<void(const std::vector<GKAchievementDescriptionInfo>& descriptions, bool error)> done) = 0;
    virtual void LoadAchievementImage(const std::string& identifier,
                                      std::function<void(const std::vector<uint8_t>& png, bool error)> done) = 0;
    virtual void LoadAchievements(std::function<void(const std::vector<GKAchievementInfo>& achievements, bool error)> done) = 0;
    virtual void ReportAchievement(const GKAchievementInfo& achievement, Done done) = 0;
    virtual void ResetAchievements(Done done) = 0;
    virtual void ReportScore(const std::string& category, int64_t value, Done done) = 0;
    virtual void LoadScores(const GKLeaderboardQuery& query,
                            std::function<void(const GKLeaderboardResult& result, bool error)> done) = 0;
};

// Everything the local service knows.
struct LocalGameServiceData
{
    GKPlayerInfo localPlayer;
    bool canAuthenticate = true;
    std::vector<GKPlayerInfo> players; // the local player's friends are those marked so
    std::vector<GKAchievementDescriptionInfo> descriptions;
    std::vector<GKAchievementInfo> achievements;
    std::vector<GKScoreInfo> scores;
    std::vector<std::pair<std::string, std::string> > leaderboardTitles; // category, title
    bool failLoads = false; // every load ends with an error (a service that cannot be reached)
};

// A game service over data in memory. Its one worker thread runs the
// completions in request order; it is joined when the service is destroyed.
class LocalGameService : public GameKitService
{
public:
    explicit LocalGameService(const LocalGameServiceData& data);
    ~LocalGameService() override;

    bool IsAuthenticated() override;
    GKPlayerInfo GetLocalPlayer() override;
    void Authenticate(std::function<void(bool authenticated)> done) override;
    void LoadPhoto(const std::string& playerID, std::function<void(const std::vector<uint8_t>& png, bool error)> done) override;
    void LoadFriendIDs(std::function<void(const std::vector<std::string>& ids, bool error)> done) override;
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(const std::vector<GKPlayerInfo>& players, bool error)> done) override;
    void LoadAchievementDescriptions(
        std::function<void(const std::vector<GKAchievementDescriptionInfo>& descriptions, bool error)> done) override;
    void LoadAchievementImage(const std::string& identifier,
                              std::function<void(const std::vector<uint8_t>& png, bool error)> done) override;
    void LoadAchievements(std::function<void(const std::vector<GKAchievementInfo>& achievements, bool error)> done) override;
    void ReportAchievement(const GKAchievementInfo& achievement, Done done) override;
    void ResetAchievements(Done done) override;
    void ReportScore(const std::string& category, int64_t value, Done done) override;
    void LoadScores(const GKLeaderboardQuery& query,
                    std::function<void(const GKLeaderboardResult& result, bool error)> done) override;

    // Waits until every completion handed to the worker so far has run.
    void WaitUntilIdle();
    // What the service holds now (reports included).
    LocalGameServiceData Snapshot();

private:
    struct Worker;
    void Post(std::function<void()> work);

    std::unique_ptr<Worker> m_Worker;
};

// Reads a local service's data from an XML property list; false (with the
// reason) when the file cannot be read or is no such list. Photos and
// images name PNG files relative to the list's folder.
[[nodiscard]] bool ReadLocalGameServiceData(const char* path, LocalGameServiceData& out, std::string& error);

// The installed service, or null when there is none. On first use the
// service is made from the file the bundle names ("OrvixGameServiceFile",
// relative to the bundle) when it names one.
GameKitService* GetGameKitService();
// Tests: the service to use (not owned); null returns to "none".
void SetGameKitService(GameKitService* service);
// At shutdown: ends the service made from the bundle's file (its worker is
// joined, so no completion runs afterwards); none is made again.
void ShutdownGameKitService();
