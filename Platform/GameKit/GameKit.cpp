/*
 * Runs an in-process game service whose answers come from data read out of a property list. A
 * request is queued as a closure, and one worker thread takes the closures in order, reads or
 * changes the shared data under a mutex, then calls the caller's completion with the mutex
 * released. Authentication sets a flag that friend, achievement and reporting requests check, so
 * it has to be queued ahead of them. A lazily created service, built from a file named in the main
 * bundle's info dictionary, is handed out through a global pointer that callers can replace or
 * shut down.
 */
#include "Platform/GameKit/GameKit.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "Platform/Files/PlatformPath.h"
#include "Platform/Log/PlatformLog.h"
#include "Platform/UIKit/Foundation/NSBundle.h"
#include "Platform/UIKit/Foundation/PropertyList.h"

// Holds the thread together with everything it shares with callers. The one mutex guards the
// queue, both flags and the service data, so a job must lock it before touching the data and
// release it before calling a completion.
struct LocalGameService::Worker
{
    std::mutex mutex;
    // Signalled when there is a new job or a request to stop.
    std::condition_variable wake;
    // Signalled when a job has finished and no other is waiting; WaitUntilIdle sleeps on it.
    std::condition_variable idle;
    std::deque<std::function<void()> > queue;
    bool running = false; // a completion is under way
    bool stopping = false;
    std::thread thread;

    // Service data: read and written under the same mutex by callers and completions.
    LocalGameServiceData data;
    // Starts false and changes only in the Authenticate job, however the data was configured.
    bool authenticated = false;

    // Thread body. The mutex is held except while sleeping in wait and while a job runs, so jobs
    // can lock it themselves and callers can post more work meanwhile.
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The predicate is tested before sleeping, so jobs posted while the previous one was
            // running are picked up even though their notification found no one waiting.
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // An empty queue here means stopping is set. Testing the queue rather than the flag
            // makes the thread finish jobs already queued before it exits.
            if (queue.empty())
                return;
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            // Set before the mutex is released. Otherwise WaitUntilIdle could see an empty queue
            // while the job just taken from it is still running.
            running = true;
            // The jobs lock this same non-recursive mutex, so calling one with it held would
            // deadlock.
            lock.unlock();
            work();
            lock.lock();
            running = false;
            // A job may have posted another one, in which case the service is not idle yet and
            // waiters are left asleep.
            if (queue.empty())
                idle.notify_all();
        }
    }
};

namespace
{
// The service handed to callers. It does not own its target, which is either s_BundleGameService
// or an object supplied through SetGameKitService.
GameKitService* s_GameKitService = nullptr;
// True once the choice of service has been made, even if the result was null; it keeps the bundle
// file from being read again.
bool s_GameKitServiceLoaded = false;
// Owns the service built from the bundle file. It can stay alive after another service has been
// installed, until ShutdownGameKitService.
std::unique_ptr<LocalGameService> s_BundleGameService;

int64_t GameKitNow()
{
    return static_cast<int64_t>(time(nullptr));
}

// A missing key and a value that is not a string both give an empty string, so callers can't tell
// the two apart.
std::string GameKitText(const PlistValue* dictionary, const char* key)
{
    const PlistValue* value = dictionary->Find(key);
    return value != nullptr && value->kind == PlistValue::kString ? std::string(value->text.c_str()) : std::string();
}

// Accepts a real as well and drops its fraction, so 12.9 becomes 12. A missing key or another kind
// of value gives 0.
int64_t GameKitInteger(const PlistValue* dictionary, const char* key)
{
    const PlistValue* value = dictionary->Find(key);
    if (value == nullptr)
        return 0;
    if (value->kind == PlistValue::kInteger)
        return value->integer;
    if (value->kind == PlistValue::kReal)
        return static_cast<int64_t>(value->real);
    return 0;
}

// Counterpart of GameKitInteger for reals: an integer is widened, so a percentage written as 50
// reads as 50.0.
double GameKitReal(const PlistValue* dictionary, const char* key)
{
    const PlistValue* value = dictionary->Find(key);
    if (value == nullptr)
        return 0.0;
    return value->kind == PlistValue::kReal ? value->real
                                             : value->kind == PlistValue::kInteger ? static_cast<double>(value->integer)
                                                                                   : 0.0;
}

bool GameKitFlag(const PlistValue* dictionary, const char* key)
{
    const PlistValue* value = dictionary->Find(key);
    return value != nullptr && value->IsTrue();
}

// Appends to out and fails if the result is larger than limit bytes; exactly limit bytes is
// accepted. After a failure out may hold part of the file, so callers must not use it then.
bool ReadGameKitFile(const std::string& path, std::string& out, size_t limit)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char buffer[4096];
    size_t n;
    // Reading stops as soon as the limit is passed, so an oversized file costs at most one extra
    // 4096-byte block of memory rather than its full size.
    while (out.size() <= limit && (n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart, and
    // must be asked before the file is closed.
    const bool ok = ferror(file) == 0 && out.size() <= limit;
    fclose(file);
    return ok;
}

// A PNG named by the list: a plain file name in the list's folder only.
std::vector<uint8_t> ReadGameKitImage(const std::string& folder, const std::string& name)
{
    std::vector<uint8_t> bytes;
    // A rejected name, an unreadable file and a file over 16 MiB all give an empty vector, which
    // the photo and image requests later report as an error.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return bytes;
    std::string contents;
    if (ReadGameKitFile(folder + "/" + name, contents, 16 * 1024 * 1024))
        bytes.assign(contents.begin(), contents.end());
    return bytes;
}

// Gives null for a missing key or a value that is not an array, so the reader below skips that
// section and leaves its list empty.
const PlistValue* GameKitArray(const PlistValue& root, const char* key)
{
    const PlistValue* value = root.Find(key);
    return value != nullptr && value->kind == PlistValue::kArray ? value : nullptr;
}

GKPlayerInfo ReadGameKitPlayer(const PlistValue* entry, const std::string& folder)
{
    GKPlayerInfo player;
    player.playerID = GameKitText(entry, "PlayerID");
    player.alias = GameKitText(entry, "Alias");
    player.isFriend = GameKitFlag(entry, "Friend");
    player.underage = GameKitFlag(entry, "Underage");
    player.photo = ReadGameKitImage(folder, GameKitText(entry, "Photo"));
    return player;
}
}

// The data is stored before the thread starts, so this write needs no lock.
LocalGameService::LocalGameService(const LocalGameServiceData& data) : m_Worker(new Worker())
{
    m_Worker->data = data;
    m_Worker->thread = std::thread([this] { m_Worker->Run(); });
}

// Blocks until the jobs already queued, completions included, have run. Their closures use this
// object, so the join has to end before the worker is destroyed. It must not be run from a
// completion, because a thread cannot join itself.
LocalGameService::~LocalGameService()
{
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->stopping = true;
    }
    m_Worker->wake.notify_all();
    m_Worker->thread.join();
}

// Queues a job and returns at once; jobs run one at a time in the order posted. The lock is
// dropped before notifying so that the woken thread does not immediately block on it.
void LocalGameService::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_Worker->mutex);
        m_Worker->queue.push_back(std::move(work));
    }
    m_Worker->wake.notify_all();
}

// Returns once the queue is empty and no completion is running. Calling it from a completion would
// never return, since running stays true until that completion ends.
void LocalGameService::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Worker->mutex);
    m_Worker->idle.wait(lock, [this] { return m_Worker->queue.empty() && !m_Worker->running; });
}

// Returns a copy made under the lock, so the caller can examine it while later jobs go on changing
// the data.
LocalGameServiceData LocalGameService::Snapshot()
{
    std::lock_guard<std::mutex> lock(m_Worker->mutex);
    return m_Worker->data;
}

bool LocalGameService::IsAuthenticated()
{
    std::lock_guard<std::mutex> lock(m_Worker->mutex);
    return m_Worker->authenticated;
}

GKPlayerInfo LocalGameService::GetLocalPlayer()
{
    std::lock_guard<std::mutex> lock(m_Worker->mutex);
    return m_Worker->data.localPlayer;
}

// Succeeds only if the data allows it and the local player has an ID. The flag is recomputed on
// each call, and jobs run in order, so a request posted right after this one already sees the
// result.
void LocalGameService::Authenticate(std::function<void(bool authenticated)> done)
{
    Post([this, done] {
        bool authenticated;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            m_Worker->authenticated = m_Worker->data.canAuthenticate && !m_Worker->data.localPlayer.playerID.empty();
            // Copied to a local so that the completion can be called after the lock is released
            // and may itself call methods that lock, such as IsAuthenticated.
            authenticated = m_Worker->authenticated;
        }
        done(authenticated);
    });
}

// Works without authentication and ignores failLoads. An unknown player and a player with no photo
// are both reported as an error with no bytes.
void LocalGameService::LoadPhoto(const std::string& playerID,
                                 std::function<void(const std::vector<uint8_t>& png, bool error)> done)
{
    Post([this, playerID, done] {
        std::vector<uint8_t> photo;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            const LocalGameServiceData& data = m_Worker->data;
            if (data.localPlayer.playerID == playerID)
                photo = data.localPlayer.photo;
            // Runs after the local player check without stopping at a match, so an entry in the
            // players list replaces the local player's photo and the last of several equal IDs
            // wins.
            for (const GKPlayerInfo& player : data.players)
                if (player.playerID == playerID)
                    photo = player.photo;
        }
        done(photo, photo.empty());
    });
}

void LocalGameService::LoadFriendIDs(std::function<void(const std::vector<std::string>& ids, bool error)> done)
{
    Post([this, done] {
        std::vector<std::string> ids;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = m_Worker->data.failLoads || !m_Worker->authenticated;
            for (const GKPlayerInfo& player : m_Worker->data.players)
                if (!error && player.isFriend)
                    ids.push_back(player.playerID);
        }
        done(ids, error);
    });
}

// Results follow the order of the requested IDs, and a repeated ID gives a repeated player. An ID
// not in the players list is left out without raising an error. Authentication is not needed.
void LocalGameService::LoadPlayers(const std::vector<std::string>& ids,
                                   std::function<void(const std::vector<GKPlayerInfo>& players, bool error)> done)
{
    Post([this, ids, done] {
        std::vector<GKPlayerInfo> players;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = m_Worker->data.failLoads;
            for (const std::string& id : ids)
                for (const GKPlayerInfo& player : m_Worker->data.players)
                    if (!error && player.playerID == id)
                        players.push_back(player);
        }
        done(players, error);
    });
}

void LocalGameService::LoadAchievementDescriptions(
    std::function<void(const std::vector<GKAchievementDescriptionInfo>& descriptions, bool error)> done)
{
    Post([this, done] {
        std::vector<GKAchievementDescriptionInfo> descriptions;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = m_Worker->data.failLoads;
            if (!error)
                descriptions = m_Worker->data.descriptions;
        }
        done(descriptions, error);
    });
}

void LocalGameService::LoadAchievementImage(const std::string& identifier,
                                            std::function<void(const std::vector<uint8_t>& png, bool error)> done)
{
    Post([this, identifier, done] {
        std::vector<uint8_t> image;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            for (const GKAchievementDescriptionInfo& description : m_Worker->data.descriptions)
                if (description.identifier == identifier)
                    image = description.image;
        }
        done(image, image.empty());
    });
}

void LocalGameService::LoadAchievements(
    std::function<void(const std::vector<GKAchievementInfo>& achievements, bool error)> done)
{
    Post([this, done] {
        std::vector<GKAchievementInfo> achievements;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = m_Worker->data.failLoads || !m_Worker->authenticated;
            if (!error)
                achievements = m_Worker->data.achievements;
        }
        done(achievements, error);
    });
}

// Needs authentication but ignores failLoads, which affects loading only. The stored date is the
// time the job runs, not any date the caller put in the achievement.
void LocalGameService::ReportAchievement(const GKAchievementInfo& achievement, Done done)
{
    Post([this, achievement, done] {
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = !m_Worker->authenticated;
            if (!error)
            {
                GKAchievementInfo reported = achievement;
                reported.lastReportedDate = GameKitNow();
                std::vector<GKAchievementInfo>& all = m_Worker->data.achievements;
                auto found = std::find_if(all.begin(), all.end(), [&](const GKAchievementInfo& a) {
                    return a.identifier == achievement.identifier;
                });
                // Replaces the whole stored entry, percentage and hidden flag included, or adds
                // one if the identifier is new.
                if (found != all.end())
                    *found = reported;
                else
                    all.push_back(reported);
            }
        }
        done(error);
    });
}

void LocalGameService::ResetAchievements(Done done)
{
    Post([this, done] {
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = !m_Worker->authenticated;
            if (!error)
                m_Worker->data.achievements.clear();
        }
        done(error);
    });
}

// Adds a new entry on each report, so a player can hold several scores in one category. The local
// player's ID and the current time are filled in here; an empty category is refused.
void LocalGameService::ReportScore(const std::string& category, int64_t value, Done done)
{
    Post([this, category, value, done] {
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            error = !m_Worker->authenticated || category.empty();
            if (!error)
            {
                GKScoreInfo score;
                score.category = category;
                score.value = value;
                score.date = GameKitNow();
                score.playerID = m_Worker->data.localPlayer.playerID;
                m_Worker->data.scores.push_back(score);
            }
        }
        done(error);
    });
}

// Filters the stored scores, ranks what is left and then cuts out the requested range. Ranks are
// therefore relative to the query's filters, not to the whole category.
void LocalGameService::LoadScores(const GKLeaderboardQuery& query,
                                  std::function<void(const GKLeaderboardResult& result, bool error)> done)
{
    Post([this, query, done] {
        GKLeaderboardResult result;
        bool error;
        {
            std::lock_guard<std::mutex> lock(m_Worker->mutex);
            const LocalGameServiceData& data = m_Worker->data;
            error = data.failLoads || query.category.empty();
            // Scope 0 goes back 86400 seconds from now and scope 1 goes back 604800. Any other
            // value uses the smallest integer as the bound, so no date is too old.
            const int64_t since = query.timeScope == 0 ? GameKitNow() - 86400
                                  : query.timeScope == 1 ? GameKitNow() - 7 * 86400
                                                         : INT64_MIN;
            std::vector<GKScoreInfo> matching;
            for (const GKScoreInfo& score : data.scores)
            {
                if (error || score.category != query.category || score.date < since)
                    continue;
                // An empty ID list means no restriction by player.
                if (!query.playerIDs.empty() &&
                    std::find(query.playerIDs.begin(), query.playerIDs.end(), score.playerID) == query.playerIDs.end())
                    continue;
                // Scope 1 keeps the local player's own scores and those of players marked as
                // friends.
                if (query.playerScope == 1 && score.playerID != data.localPlayer.playerID &&
                    std::none_of(data.players.begin(), data.players.end(), [&](const GKPlayerInfo& p) {
                        return p.isFriend && p.playerID == score.playerID;
                    }))
                    continue;
                matching.push_back(score);
            }
            // Highest value first. A stable sort keeps equal values in stored order: 50, 70, 50
            // get ranks 2, 1, 3, so ties receive different ranks.
            std::stable_sort(matching.begin(), matching.end(),
                             [](const GKScoreInfo& a, const GKScoreInfo& b) { return a.value > b.value; });
            for (size_t i = 0; i < matching.size(); ++i)
            {
                matching[i].rank = static_cast<int>(i + 1);
                matching[i].formattedValue = std::to_string(matching[i].value);
                // The list is sorted by now, so the first match is the local player's best score.
                // It is taken from the full ranking and is reported even when it lies outside the
                // requested range.
                if (!result.hasLocalPlayerScore && matching[i].playerID == data.localPlayer.playerID)
                {
                    result.hasLocalPlayerScore = true;
                    result.localPlayerScore = matching[i];
                }
            }
            // Locations count from 1, and anything below 1 is treated as the start. With location
            // 3, length 2 and four matches, first is 2 and the loop copies indexes 2 and 3, which
            // are ranks 3 and 4.
            const size_t first = query.rangeLocation > 0 ? static_cast<size_t>(query.rangeLocation - 1) : 0;
            const size_t length = query.rangeLength > 0 ? static_cast<size_t>(query.rangeLength) : 0;
            // Comparing i - first with length avoids computing first + length, which could
            // overflow for a huge range. A length of zero or less copies nothing.
            for (size_t i = first; i < matching.size() && i - first < length; ++i)
                result.scores.push_back(matching[i]);
            // Counts the matches before the range is cut, so a caller can tell how far it can
            // page.
            result.maxRange = static_cast<unsigned>(matching.size());
            for (const auto& title : data.leaderboardTitles)
                if (title.first == query.category)
                    result.title = title.second;
        }
        done(result, error);
    });
}

// Fills out only on success; on failure out is untouched and error holds the reason. Missing
// sections and keys are not failures: they leave empty lists and empty or zero fields.
bool ReadLocalGameServiceData(const char* path, LocalGameServiceData& out, std::string& error)
{
    std::string contents;
    if (path == nullptr || !ReadGameKitFile(path, contents, kPlistMaxInputSize))
    {
        error = "the file cannot be read";
        return false;
    }
    PlatformString reason;
    const std::unique_ptr<PlistValue> root = ParseXMLPropertyList(contents.data(), contents.size(), &reason);
    if (!root || root->kind != PlistValue::kDictionary)
    {
        error = root ? "the list is not a dictionary" : reason.c_str();
        return false;
    }
    const std::string whole = path;
    const size_t slash = whole.rfind('/');
    // Images are looked up beside the list. "data/list.plist" gives "data", and a bare file name
    // gives "."; for "/list.plist" the folder is empty, and the slash added later still leads to
    // the root.
    const std::string folder = slash == std::string::npos ? std::string(".") : whole.substr(0, slash);
    LocalGameServiceData data;
    if (const PlistValue* local = root->Find("LocalPlayer"))
    {
        data.localPlayer = ReadGameKitPlayer(local, folder);
        // The setting is replaced only if the key is present; otherwise the default from
        // LocalGameServiceData stands.
        if (const PlistValue* can = local->Find("CanAuthenticate"))
            data.canAuthenticate = can->IsTrue();
    }
    if (const PlistValue* players = GameKitArray(*root, "Players"))
        for (const auto& entry : players->items)
            data.players.push_back(ReadGameKitPlayer(entry.get(), folder));
    if (const PlistValue* descriptions = GameKitArray(*root, "AchievementDescriptions"))
        for (const auto& entry : descriptions->items)
        {
            GKAchievementDescriptionInfo description;
            description.identifier = GameKitText(entry.get(), "Identifier");
            description.title = GameKitText(entry.get(), "Title");
            description.achievedDescription = GameKitText(entry.get(), "AchievedDescription");
            description.unachievedDescription = GameKitText(entry.get(), "UnachievedDescription");
            description.hidden = GameKitFlag(entry.get(), "Hidden");
            description.maximumPoints = static_cast<int>(GameKitInteger(entry.get(), "MaximumPoints"));
            description.image = ReadGameKitImage(folder, GameKitText(entry.get(), "Image"));
            data.descriptions.push_back(description);
        }
    if (const PlistValue* achievements = GameKitArray(*root, "Achievements"))
        for (const auto& entry : achievements->items)
        {
            GKAchievementInfo achievement;
            achievement.identifier = GameKitText(entry.get(), "Identifier");
            achievement.percentComplete = GameKitReal(entry.get(), "PercentComplete");
            achievement.hidden = GameKitFlag(entry.get(), "Hidden");
            achievement.lastReportedDate = GameKitInteger(entry.get(), "LastReportedDate");
            data.achievements.push_back(achievement);
        }
    if (const PlistValue* scores = GameKitArray(*root, "Scores"))
        for (const auto& entry : scores->items)
        {
            GKScoreInfo score;
            score.category = GameKitText(entry.get(), "Category");
            score.playerID = GameKitText(entry.get(), "PlayerID");
            score.value = GameKitInteger(entry.get(), "Value");
            score.date = GameKitInteger(entry.get(), "Date");
            data.scores.push_back(score);
        }
    if (const PlistValue* boards = GameKitArray(*root, "Leaderboards"))
        for (const auto& entry : boards->items)
            data.leaderboardTitles.emplace_back(GameKitText(entry.get(), "Category"), GameKitText(entry.get(), "Title"));
    // Everything is collected in a local first, so the caller's object is assigned in one step at
    // the end.
    out = data;
    return true;
}

// Builds the bundle's service on first use. Returns null if the info dictionary names no file or
// the file cannot be used, so callers must check.
GameKitService* GetGameKitService()
{
    if (!s_GameKitServiceLoaded)
    {
        // Set before the attempt, so a failed load is logged once and not retried on later calls.
        s_GameKitServiceLoaded = true;
        const PlatformString file = NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixGameServiceFile");
        if (!file.empty())
        {
            LocalGameServiceData data;
            std::string error;
            // The configured name is taken relative to the bundle's own folder.
            const PlatformString path = JoinPath(NSBundle::MainBundle().GetBundlePath(), file);
            if (ReadLocalGameServiceData(path.c_str(), data, error))
            {
                s_BundleGameService.reset(new LocalGameService(data));
                s_GameKitService = s_BundleGameService.get();
            }
            else
                PlatformErrorString(("The game service file cannot be used: " + error).c_str());
        }
    }
    return s_GameKitService;
}

// Installs a service without taking ownership, so the caller must keep it alive while it is in
// use. Setting the flag also stops a later GetGameKitService from loading the bundle's file over
// this choice, even when the argument is null.
void SetGameKitService(GameKitService* service)
{
    s_GameKitServiceLoaded = true;
    s_GameKitService = service;
}

// Destroys the bundle's service, which waits for its queued completions to finish. A service
// installed by a caller stays in place, as it is not owned here.
void ShutdownGameKitService()
{
    // Cleared before the reset, so the global pointer does not refer to the service while it is
    // being destroyed.
    if (s_GameKitService == s_BundleGameService.get())
        s_GameKitService = nullptr;
    s_BundleGameService.reset();
    // Keeps a later GetGameKitService from creating the bundle's service again after shutdown.
    s_GameKitServiceLoaded = true;
}
