/*
 * Carries script requests to the GameKit service and brings the answers back to managed code.
 * Completions do not call scripts themselves: they append GameCenterCall records to one
 * mutex-guarded queue, and DrainGameCenterCalls delivers them in order, ending a pass after each
 * queued callback. Leaderboards live in a handle table whose states are shared with running loads,
 * so a disposed one can still be recognised when its answer arrives. An achievement cache decides
 * which progress reports are sent on. The two native views belong to wrapper objects that are also
 * their delegates.
 */
#include "Runtime/iOSPlatform/Services/GameCenter.h"

#include <atomic>
#include <cinttypes>
#include <deque>
#include <map>
#include <mutex>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitViews.h"
#include "Platform/UIKit/Application/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"

namespace
{
// A leaderboard's side shared with its loads: a load that ends after the
// leaderboard was disposed finds it marked so and its calls are dropped.
struct GcLeaderboardState
{
    // Zero until GcLeaderboardCreate assigns one; assigned handles start at 1.
    int handle = 0;
    GKLeaderboardQuery query;
    // Set by StartScoreLoad and cleared by DrainGameCenterCalls when the closing callback is taken
    // from the queue, not when the service answers.
    std::atomic<bool> loading{false};
    // Goes from false to true once and never back. It is atomic because disposal and delivery can
    // happen on different threads.
    std::atomic<bool> disposed{false};
};

// A script call together with its delivery rules. The leaderboard is null for calls that concern
// none; otherwise its flags decide whether the call is still delivered.
struct KeptGameCenterCall
{
    GameCenterCall call;
    bool queued; // a queued callback: one per frame
    // Keeps the state alive after its handle has left the table, so the disposed flag can still be
    // read at delivery.
    std::shared_ptr<GcLeaderboardState> leaderboard;
};

std::mutex s_GameCenterMutex;
// First in, first out. The order matters because a data call has to reach the scripts before the
// callback that announces it.
std::deque<KeptGameCenterCall> s_GameCenterCalls; // under s_GameCenterMutex

GameCenterScripts s_DefaultGameCenterScripts;
// Never null: SetGameCenterScripts replaces null with the default object, and the calls go through
// this pointer unchecked.
GameCenterScripts* s_GameCenterScripts = &s_DefaultGameCenterScripts;

// The achievement cache: null until achievements were loaded or a report made it.
std::mutex s_AchievementCacheMutex;
// Null and empty differ. Null makes GameCenterReportProgress load the achievements first, while an
// empty map means the player's progress is known and holds nothing yet.
std::unique_ptr<std::map<std::string, GKAchievementInfo> > s_AchievementCache;
std::atomic<bool> s_ShowCompletionBanner{false};

// Under s_LeaderboardsMutex: a managed finalizer disposes leaderboards off the main thread.
std::mutex s_LeaderboardsMutex;
std::map<int, std::shared_ptr<GcLeaderboardState> > s_Leaderboards;
// Only ever counts up, also across ResetGameCenterState, so an old handle cannot come to name a
// newer leaderboard.
int s_NextLeaderboardHandle = 1;

// Returns a shared pointer rather than a reference, so the state outlives the lock even when
// another thread disposes the leaderboard right afterwards. An unknown handle gives null.
std::shared_ptr<GcLeaderboardState> FindGcLeaderboard(int handle)
{
    std::lock_guard<std::mutex> lock(s_LeaderboardsMutex);
    auto found = s_Leaderboards.find(handle);
    return found != s_Leaderboards.end() ? found->second : nullptr;
}

bool GameCenterSystemAtLeast(const char* version)
{
    return CompareVersionTexts(GetSystemVersion().c_str(), version) >= 0;
}

// The service when the game can use it: present and a system from 4.1 on.
GameKitService* UsableGameKit()
{
    GameKitService* service = GetGameKitService();
    return service != nullptr && GameCenterSystemAtLeast("4.1") ? service : nullptr;
}

// The one place that appends to the queue; it takes the lock itself, so callers must not hold
// s_GameCenterMutex.
void KeepGameCenterCall(const GameCenterCall& call, bool queued,
                        const std::shared_ptr<GcLeaderboardState>& leaderboard = nullptr)
{
    std::lock_guard<std::mutex> lock(s_GameCenterMutex);
    s_GameCenterCalls.push_back(KeptGameCenterCall{call, queued, leaderboard});
}

// Fills in only the method, the kind and the integer. For kinds that carry other data the caller
// sets the matching field before passing the call on.
GameCenterCall MakeGameCenterCall(const char* method, GameCenterCall::Kind kind, int value = 0)
{
    GameCenterCall call;
    call.method = method;
    call.kind = kind;
    call.intArgument = value;
    return call;
}

// A call a completion makes: kept for the main thread, in order.
void CallFromCompletion(const GameCenterCall& call)
{
    KeepGameCenterCall(call, false);
}

void CallIntFromCompletion(const char* method, int value)
{
    CallFromCompletion(MakeGameCenterCall(method, GameCenterCall::kInt, value));
}

// A call made on the main thread by an internal call: at once.
void CallNow(const GameCenterCall& call)
{
    s_GameCenterScripts->Call(call);
}

GcUserProfileData UserProfileFrom(const GKPlayerInfo& player, bool defaultImage)
{
    GcUserProfileData data;
    data.userName = player.alias;
    data.userID = player.playerID;
    data.isFriend = player.isFriend ? 1 : 0;
    // True when no photo will be loaded for the player; otherwise a later image call follows.
    data.hasImage = defaultImage;
    return data;
}

GcAchievementData AchievementDataFrom(const GKAchievementInfo& achievement)
{
    GcAchievementData data;
    data.identifier = achievement.identifier;
    data.percentComplete = achievement.percentComplete;
    data.completed = achievement.IsCompleted() ? 1 : 0;
    data.hidden = achievement.hidden ? 1 : 0;
    data.lastReportedDate = static_cast<int>(achievement.lastReportedDate);
    return data;
}

GcScoreData ScoreDataFrom(const GKScoreInfo& score)
{
    GcScoreData data;
    data.category = score.category;
    data.value = score.value;
    data.date = static_cast<int>(score.date);
    data.formattedValue = score.formattedValue;
    data.playerID = score.playerID;
    data.rank = score.rank;
    return data;
}

// Ends a player load. The friends callback takes an integer and the users callback takes none,
// which is why they are queued differently.
void TriggerPlayersCallback(bool friends)
{
    if (friends)
        QueueScriptCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueScriptCallbackNoArg("TriggerUsersCallbackWrapper");
}

// Players for the identifiers, then their photos; each load counts its own photos.
void LoadGameCenterPlayers(GameKitService* service, const std::vector<std::string>& ids, bool friends)
{
    // With nothing to ask for the service is skipped, but the closing callback is still queued so
    // that the request gets its end.
    if (ids.empty())
    {
        TriggerPlayersCallback(friends);
        return;
    }
    // The service is captured as a plain pointer, so it has to outlive the loads started here.
    service->LoadPlayers(ids, [service, friends](const std::vector<GKPlayerInfo>& players, bool error) {
        if (error || players.empty())
        {
            TriggerPlayersCallback(friends);
            return;
        }
        const bool photos = GameCenterSystemAtLeast("5.0");
        // The count goes ahead of the indexed calls: three users give ClearUsers with 3, then
        // SetUser at 0, 1 and 2.
        CallIntFromCompletion(friends ? "ClearFriends" : "ClearUsers", static_cast<int>(players.size()));
        for (size_t i = 0; i < players.size(); ++i)
        {
            GameCenterCall call = MakeGameCenterCall(friends ? "SetFriends" : "SetUser", GameCenterCall::kUser);
            call.user = UserProfileFrom(players[i], !photos);
            call.index = static_cast<int>(i);
            CallFromCompletion(call);
        }
        // Without photos there is nothing more to wait for, so the closing callback directly
        // follows the player data.
        if (!photos)
        {
            TriggerPlayersCallback(friends);
            return;
        }
        // Shared by the photo completions, which may run after this completion has returned. It is
        // atomic so that completions on different threads count correctly.
        std::shared_ptr<std::atomic<size_t> > arrived = std::make_shared<std::atomic<size_t> >(0);
        const size_t total = players.size();
        for (size_t i = 0; i < players.size(); ++i)
        {
            // The photo's bytes and error flag are ignored: a failed photo still sends its image
            // call and is still counted, so one failure cannot hold back the closing callback.
            service->LoadPhoto(players[i].playerID, [friends, arrived, total, i](const std::vector<uint8_t>&, bool) {
                GameCenterCall call = MakeGameCenterCall(friends ? "SetFriendImage" : "SetUserImage", GameCenterCall::kImage);
                call.index = static_cast<int>(i);
                CallFromCompletion(call);
                // fetch_add returns the old count, so with three photos the completion that reads
                // 2 is the last. As each one keeps its image call before counting, the closing
                // callback lands behind all of them.
                if (arrived->fetch_add(1) + 1 == total)
                    TriggerPlayersCallback(friends);
            });
        }
    });
}

// Sends a progress report only when it moves the achievement forward compared with the cache. The
// decision and the cache update happen under the lock, on a copy that is then passed to the
// service after the lock is released.
void ReportThroughCache(GameKitService* service, const std::string& identifier, double progress)
{
    GKAchievementInfo prepared;
    bool report = false;
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        if (!s_AchievementCache)
            s_AchievementCache.reset(new std::map<std::string, GKAchievementInfo>());
        auto found = s_AchievementCache->find(identifier);
        if (found != s_AchievementCache->end())
        {
            // With 40 cached, a report of 60 is sent, while 40 or 30 is not. An entry at 100 or
            // above is complete and is never sent again.
            if (found->second.percentComplete < 100.0 && progress > found->second.percentComplete)
            {
                // The cache takes the new value before the service has answered, so the same value
                // reported again meanwhile counts as no progress.
                found->second.percentComplete = progress;
                prepared = found->second;
                report = true;
            }
        }
        else
        {
            // Printed before the insertion, so the count does not include the new entry.
            PrintConsoleLog("Looking for %s, cache count is %zu\n", identifier.c_str(), s_AchievementCache->size());
            prepared.identifier = identifier;
            prepared.percentComplete = progress;
            if (GameCenterSystemAtLeast("5.0"))
                prepared.showsCompletionBanner = s_ShowCompletionBanner.load();
            (*s_AchievementCache)[identifier] = prepared;
            report = true;
        }
    }
    if (!report)
    {
        // A report that brings no progress does not reach the service but is still answered, with
        // 0.
        QueueScriptCallback("ProgressCallbackWrapper", 0);
        return;
    }
    service->ReportAchievement(prepared, [](bool error) { QueueScriptCallback("ProgressCallbackWrapper", error ? 0 : 1); });
}

// The completion of a score load; `leaderboard` null for GameCenterPlatform's own loads.
void FinishScoreLoad(const std::shared_ptr<GcLeaderboardState>& leaderboard, const GKLeaderboardResult& result,
                     bool error)
{
    std::vector<GcScoreData> scores;
    if (error)
    {
        PrintConsoleLog("Failed to load scores %s\n", "the service could not load them");
        if (leaderboard)
        {
            // A failed leaderboard load sends only this callback, with 0 and no SetScores. Passing
            // the leaderboard along lets the drain clear its loading flag after a failure too.
            KeepGameCenterCall(MakeGameCenterCall("LeaderboardCallbackWrapper", GameCenterCall::kInt, 0), true, leaderboard);
            return;
        }
    }
    else
    {
        for (size_t i = 0; i < result.scores.size(); ++i)
        {
            const GKScoreInfo& score = result.scores[i];
            PrintConsoleLog("Nr %d: %s - %s - %" PRId64 "\n", static_cast<int>(i), score.playerID.c_str(),
                            score.formattedValue.c_str(), score.date);
            scores.push_back(ScoreDataFrom(score));
        }
    }
    // The platform's own load has no separate failure callback: after an error it arrives here and
    // delivers an empty score list.
    if (!leaderboard)
    {
        GameCenterCall call = MakeGameCenterCall("ScoreLoaderCallbackWrapper", GameCenterCall::kScores);
        call.scores = scores;
        CallFromCompletion(call);
        return;
    }
    GameCenterCall set = MakeGameCenterCall("SetScores", GameCenterCall::kScores);
    set.scores = scores;
    set.leaderboard = leaderboard->handle;
    // Not marked as queued, like the local score, range and title below, so one drain pass
    // delivers them together with the callback that ends this sequence.
    KeepGameCenterCall(set, false, leaderboard);
    // Without a local score no SetLocalScore call is made at all.
    if (result.hasLocalPlayerScore)
    {
        GameCenterCall local = MakeGameCenterCall("SetLocalScore", GameCenterCall::kScore);
        local.score = ScoreDataFrom(result.localPlayerScore);
        local.leaderboard = leaderboard->handle;
        KeepGameCenterCall(local, false, leaderboard);
    }
    GameCenterCall range = MakeGameCenterCall("SetMaxRange", GameCenterCall::kRange);
    range.range = result.maxRange;
    range.leaderboard = leaderboard->handle;
    KeepGameCenterCall(range, false, leaderboard);
    GameCenterCall title = MakeGameCenterCall("SetTitle", GameCenterCall::kText);
    title.text = result.title;
    title.leaderboard = leaderboard->handle;
    KeepGameCenterCall(title, false, leaderboard);
    // Has to come last: being queued, it ends the drain pass and clears the loading flag, by which
    // time the scripts have received the data above.
    KeepGameCenterCall(MakeGameCenterCall("LeaderboardCallbackWrapper", GameCenterCall::kInt, 1), true, leaderboard);
}

UIViewController* GameCenterRootViewController()
{
    UIWindow* window = UIWindow::GetKeyWindow();
    return window != nullptr ? window->GetRootViewController() : nullptr;
}

// The root controller a view can be shown over: null (reported when there
// is none) while there is none or another view is shown, which stays valid.
UIViewController* RootControllerForGameCenterView(const char* missing)
{
    UIViewController* root = GameCenterRootViewController();
    if (root == nullptr)
        ErrorString(missing);
    // Only a missing root is reported. When another view is already shown the result is null
    // without a message.
    return root != nullptr && root->GetPresentedViewController() == nullptr ? root : nullptr;
}

// The controller a view was shown from, where it is taken off again: the
// window's root may have changed meanwhile. Root controllers outlive the views.
struct PresentedGameCenterView
{
    // Not owned. Set only while a view presented by the wrapper is taken to be up.
    UIViewController* presentedFrom = nullptr;

    void Dismiss(const UIViewController* view, bool animated)
    {
        UIViewController* presenter = presentedFrom != nullptr ? presentedFrom : GameCenterRootViewController();
        // Dismisses only when the presenter is showing exactly this view, so something else shown
        // there in the meantime is left alone.
        if (presenter != nullptr && view != nullptr && presenter->GetPresentedViewController() == view)
            presenter->DismissViewController(animated);
        presentedFrom = nullptr;
    }
};

// Owns the achievements view it shows and is its delegate.
class AchievementWrapper : public GKAchievementViewControllerDelegate
{
public:
    void showAchievementsUI();
    void achievementViewControllerDidFinish(GKAchievementViewController* controller) override;
    // Has to stay alive while it is presented, because the presenting controller is given only a
    // plain pointer to it.
    std::unique_ptr<GKAchievementViewController> m_AchievementsView;
    PresentedGameCenterView m_Shown;
};

// The leaderboard counterpart of AchievementWrapper: owns the controller it presents, serves as
// its delegate and remembers where it was presented.
class LeaderboardWrapper : public GKLeaderboardViewControllerDelegate
{
public:
    void showLeaderboardUI(const std::string& category, int timeScope);
    void leaderboardViewControllerDidFinish(GKLeaderboardViewController* controller) override;
    std::unique_ptr<GKLeaderboardViewController> m_LeaderboardController;
    PresentedGameCenterView m_Shown;
};

// The shown wrappers; a closed one is kept aside until the next show or
// reset, as its view is still returning from the call that closed it.
std::unique_ptr<AchievementWrapper> s_AchievementWrapper;
std::unique_ptr<LeaderboardWrapper> s_LeaderboardWrapper;
std::unique_ptr<AchievementWrapper> s_ClosedAchievementWrapper;
std::unique_ptr<LeaderboardWrapper> s_ClosedLeaderboardWrapper;

void AchievementWrapper::showAchievementsUI()
{
    UIViewController* root = RootControllerForGameCenterView("The achievements view needs a root view controller");
    if (root == nullptr)
        return;
    // Reached only when the root shows nothing, so replacing an earlier controller here does not
    // destroy one that this root is presenting.
    m_AchievementsView.reset(new GKAchievementViewController());
    m_AchievementsView->delegate = this;
    // The presenter is remembered only if it accepted the view; otherwise Dismiss falls back to
    // the current root.
    if (root->PresentViewController(m_AchievementsView.get(), true))
        m_Shown.presentedFrom = root;
}

void AchievementWrapper::achievementViewControllerDidFinish(GKAchievementViewController*)
{
    m_Shown.Dismiss(m_AchievementsView.get(), true);
    // Moving the pointer keeps this object and its view alive. Resetting it here would destroy
    // both while the view's own call into this method is still running.
    s_ClosedAchievementWrapper = std::move(s_AchievementWrapper);
}

void LeaderboardWrapper::showLeaderboardUI(const std::string& category, int timeScope)
{
    UIViewController* root = RootControllerForGameCenterView("The leaderboard view needs a root view controller");
    if (root == nullptr)
        return;
    m_LeaderboardController.reset(new GKLeaderboardViewController());
    m_LeaderboardController->delegate = this;
    // With an empty category neither field is set, so the time scope passed in is ignored and the
    // controller's own values stand.
    if (!category.empty())
    {
        m_LeaderboardController->category = category;
        m_LeaderboardController->timeScope = timeScope;
    }
    if (root->PresentViewController(m_LeaderboardController.get(), true))
        m_Shown.presentedFrom = root;
}

void LeaderboardWrapper::leaderboardViewControllerDidFinish(GKLeaderboardViewController*)
{
    m_Shown.Dismiss(m_LeaderboardController.get(), true);
    // As with the achievements wrapper, ownership moves aside so that this object survives its own
    // callback.
    s_ClosedLeaderboardWrapper = std::move(s_LeaderboardWrapper);
}

void StartScoreLoad(const std::shared_ptr<GcLeaderboardState>& leaderboard, const GKLeaderboardQuery& query)
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        // Without a usable service the load ends at once as a failed one, through the same path as
        // a service error, so the answer still comes through the queue.
        FinishScoreLoad(leaderboard, GKLeaderboardResult(), true);
        return;
    }
    // Must be set before the service is called: if the completion and its delivery came first,
    // setting the flag afterwards would leave the leaderboard loading with no answer to come.
    if (leaderboard)
        leaderboard->loading = true;
    // Capturing the shared pointer keeps the state valid until the completion is gone, even if the
    // leaderboard is disposed meanwhile.
    service->LoadScores(query, [leaderboard](const GKLeaderboardResult& result, bool error) {
        FinishScoreLoad(leaderboard, result, error);
    });
}

// A leaderboard's load with its category and time scope; an unknown handle loads nothing.
void LoadLeaderboardScores(int handle, const std::string& category, int timeScope, GKLeaderboardQuery query)
{
    std::shared_ptr<GcLeaderboardState> leaderboard = FindGcLeaderboard(handle);
    // No callback is made in this case, because there is no leaderboard to answer.
    if (!leaderboard)
        return;
    query.category = category;
    query.timeScope = timeScope;
    leaderboard->query = query;
    StartScoreLoad(leaderboard, query);
}
}

// The object is not owned and must stay alive while it is set, since immediate and drained calls
// both go through it.
void SetGameCenterScripts(GameCenterScripts* scripts)
{
    s_GameCenterScripts = scripts != nullptr ? scripts : &s_DefaultGameCenterScripts;
}

void QueueScriptCallback(const char* method, int value)
{
    // The value kGameCenterNoArgument is reserved: it selects a call without argument and so
    // cannot be passed to a script as a number.
    GameCenterCall call = MakeGameCenterCall(method, value == kGameCenterNoArgument ? GameCenterCall::kNoArgument
                                                                                    : GameCenterCall::kInt,
                                             value);
    KeepGameCenterCall(call, true);
}

void QueueScriptCallbackNoArg(const char* method)
{
    QueueScriptCallback(method, kGameCenterNoArgument);
}

// Delivers kept calls up to and including the first queued callback, then leaves the rest for the
// next pass. With SetUser, SetUser, TriggerUsersCallbackWrapper and SetScores waiting, the first
// pass delivers three calls and SetScores waits for the next one.
void DrainGameCenterCalls()
{
    for (;;)
    {
        KeptGameCenterCall kept;
        {
            std::lock_guard<std::mutex> lock(s_GameCenterMutex);
            if (s_GameCenterCalls.empty())
                return;
            // Taken out of the queue before it is delivered, so a script that queues or clears
            // calls meanwhile does not disturb the one in hand.
            kept = std::move(s_GameCenterCalls.front());
            s_GameCenterCalls.pop_front();
        }
        // A leaderboard stays loading until its answer reaches the scripts,
        // so a script never sees it idle with the scores still on their way.
        if (kept.leaderboard && kept.queued)
            kept.leaderboard->loading = false;
        // Delivered outside the lock: a script may ask for more.
        if (!kept.leaderboard || !kept.leaderboard->disposed)
            s_GameCenterScripts->Call(kept.call);
        // Ends the pass even if the callback itself was dropped because its leaderboard had been
        // disposed.
        if (kept.queued)
            return;
    }
}

// Waiting calls are dropped without being delivered. Completions that end later can still add new
// ones.
void ClearGameCenterCalls()
{
    std::lock_guard<std::mutex> lock(s_GameCenterMutex);
    s_GameCenterCalls.clear();
}

// Answers at once when the outcome is already known: 0 without a usable service, 1 when the player
// is signed in. Otherwise the result arrives later through the queue, so callers must cope with
// the callback coming before or after this function returns.
void GameCenterAuthenticate()
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        CallNow(MakeGameCenterCall("AuthenticateCallbackWrapper", GameCenterCall::kInt, 0));
        return;
    }
    if (service->IsAuthenticated())
    {
        CallNow(MakeGameCenterCall("AuthenticateCallbackWrapper", GameCenterCall::kInt, 1));
        return;
    }
    service->Authenticate([service](bool authenticated) {
        if (!authenticated)
        {
            QueueScriptCallback("AuthenticateCallbackWrapper", 0);
            return;
        }
        // Photos are loaded only from system 5.0 on, so on older systems success is announced
        // straight away.
        if (!GameCenterSystemAtLeast("5.0"))
        {
            QueueScriptCallback("AuthenticateCallbackWrapper", 1);
            return;
        }
        // The photo becomes the user image once textures exist.
        service->LoadPhoto(service->GetLocalPlayer().playerID,
                           [](const std::vector<uint8_t>&, bool) { QueueScriptCallback("AuthenticateCallbackWrapper", 1); });
    });
}

// Asks the service each time and keeps no copy of the state; without a usable service the answer
// is false.
bool GameCenterAuthenticated()
{
    GameKitService* service = UsableGameKit();
    return service != nullptr && service->IsAuthenticated();
}

// Empty when there is no usable service. The sign-in state is not checked here.
std::string GameCenterUserName()
{
    GameKitService* service = UsableGameKit();
    return service != nullptr ? service->GetLocalPlayer().alias : std::string();
}

std::string GameCenterUserID()
{
    GameKitService* service = UsableGameKit();
    return service != nullptr ? service->GetLocalPlayer().playerID : std::string();
}

bool GameCenterUnderage()
{
    GameKitService* service = UsableGameKit();
    return service != nullptr && service->GetLocalPlayer().underage;
}

void GameCenterLoadFriends()
{
    GameKitService* service = UsableGameKit();
    // Friends need a signed-in player. Without one, or without a service, the callback is made
    // immediately with 0.
    if (service == nullptr || !service->IsAuthenticated())
    {
        CallNow(MakeGameCenterCall("TriggerFriendsCallbackWrapper", GameCenterCall::kInt, 0));
        return;
    }
    service->LoadFriendIDs([service](const std::vector<std::string>& ids, bool error) {
        // A failed friend list is passed on as an empty one, so LoadGameCenterPlayers ends the
        // request with its closing callback.
        LoadGameCenterPlayers(service, error ? std::vector<std::string>() : ids, true);
    });
}

// Unlike the friends request, this one does not check for a signed-in player. Without a service
// the callback is queued rather than made at once.
void GameCenterLoadUsers(const std::vector<std::string>& ids)
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        TriggerPlayersCallback(false);
        return;
    }
    LoadGameCenterPlayers(service, ids, false);
}

void GameCenterLoadAchievementDescriptions()
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        // Both calls are queued ones, so they are delivered in two separate drain passes, the
        // clearing first.
        QueueScriptCallback("ClearAchievementDescriptions", 0);
        QueueScriptCallbackNoArg("TriggerAchievementDescriptionCallback");
        return;
    }
    service->LoadAchievementDescriptions([service](const std::vector<GKAchievementDescriptionInfo>& descriptions,
                                                   bool error) {
        if (error)
        {
            PrintConsoleLog("Failed to load achievement descriptions %s\n", "the service could not load them");
            QueueScriptCallback("ClearAchievementDescriptions", 0);
            QueueScriptCallbackNoArg("TriggerAchievementDescriptionCallback");
            return;
        }
        // Not queued, unlike in the failure case, so the count, the descriptions and any images
        // already waiting can be delivered in one pass.
        CallIntFromCompletion("ClearAchievementDescriptions", static_cast<int>(descriptions.size()));
        // With no descriptions the loop below starts no image load, and nothing else would send
        // the closing callback.
        if (descriptions.empty())
        {
            QueueScriptCallbackNoArg("TriggerAchievementDescriptionCallback");
            return;
        }
        // Counts finished image loads in the same way as the photos in LoadGameCenterPlayers.
        std::shared_ptr<std::atomic<size_t> > arrived = std::make_shared<std::atomic<size_t> >(0);
        const size_t total = descriptions.size();
        for (size_t i = 0; i < descriptions.size(); ++i)
        {
            const GKAchievementDescriptionInfo& info = descriptions[i];
            GameCenterCall call = MakeGameCenterCall("SetAchievementDescription", GameCenterCall::kDescription);
            call.description.identifier = info.identifier;
            call.description.title = info.title;
            call.description.achievedDescription = info.achievedDescription;
            call.description.unachievedDescription = info.unachievedDescription;
            call.description.hidden = info.hidden ? 1 : 0;
            call.description.points = info.maximumPoints;
            call.index = static_cast<int>(i);
            // Kept before the image load starts, so a description is always ahead of its own image
            // in the queue, even if the load completes immediately.
            CallFromCompletion(call);
            service->LoadAchievementImage(info.identifier, [arrived, total, i](const std::vector<uint8_t>&, bool imageError) {
                // A failed image sends no image call but is counted below, so the closing callback
                // still comes after the last load.
                if (!imageError)
                {
                    GameCenterCall image = MakeGameCenterCall("SetAchievementDescriptionImage", GameCenterCall::kImage);
                    image.index = static_cast<int>(i);
                    CallFromCompletion(image);
                }
                if (arrived->fetch_add(1) + 1 == total)
                    QueueScriptCallbackNoArg("TriggerAchievementDescriptionCallback");
            });
        }
    });
}

void GameCenterLoadAchievements()
{
    GameKitService* service = UsableGameKit();
    // Starts with an empty list, which is also what scripts receive when there is no service or
    // the load fails.
    GameCenterCall call = MakeGameCenterCall("AchievementCallbackWrapper", GameCenterCall::kAchievements);
    if (service == nullptr)
    {
        CallNow(call);
        return;
    }
    // The lambda is mutable because it fills its own copy of the prepared call.
    service->LoadAchievements([call](const std::vector<GKAchievementInfo>& achievements, bool error) mutable {
        if (error)
            PrintConsoleLog("Failed to load achievements %s\n", "the service could not load them");
        else
        {
            // Built aside and swapped in under the lock, so the lock is not held while the list is
            // logged and copied. After an error the previous cache stays in place.
            std::unique_ptr<std::map<std::string, GKAchievementInfo> > cache(new std::map<std::string, GKAchievementInfo>());
            for (size_t i = 0; i < achievements.size(); ++i)
            {
                const GKAchievementInfo& achievement = achievements[i];
                PrintConsoleLog("Nr %d: %s - %d - %" PRId64 "\n", static_cast<int>(i), achievement.identifier.c_str(),
                                achievement.IsCompleted() ? 1 : 0, achievement.lastReportedDate);
                (*cache)[achievement.identifier] = achievement;
                call.achievements.push_back(AchievementDataFrom(achievement));
            }
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            s_AchievementCache = std::move(cache);
        }
        CallFromCompletion(call);
    });
}

// Makes sure there is a cache to compare with before reporting. The first report loads the
// achievements and continues in the completion; later ones go straight to ReportThroughCache.
void GameCenterReportProgress(const std::string& identifier, double progress)
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        QueueScriptCallback("ProgressCallbackWrapper", 0);
        return;
    }
    bool cached;
    {
        // The lock must end with this block: ReportThroughCache takes the same mutex, which is not
        // recursive, and would deadlock.
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        cached = s_AchievementCache != nullptr;
    }
    if (cached)
    {
        ReportThroughCache(service, identifier, progress);
        return;
    }
    service->LoadAchievements([service, identifier, progress](const std::vector<GKAchievementInfo>& achievements,
                                                               bool error) {
        if (error)
            return;
        {
            std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
            // Checked again because another load or report may have made the cache while this one
            // was running. Replacing it then would lose progress recorded since.
            if (!s_AchievementCache)
            {
                s_AchievementCache.reset(new std::map<std::string, GKAchievementInfo>());
                for (const GKAchievementInfo& achievement : achievements)
                    (*s_AchievementCache)[achievement.identifier] = achievement;
            }
        }
        ReportThroughCache(service, identifier, progress);
    });
}

void GameCenterResetAllAchievements()
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        QueueScriptCallback("TriggerResetAchievementCallback", 0);
        return;
    }
    // The service's error flag is turned round for scripts: 1 means the reset succeeded and 0 that
    // it failed.
    service->ResetAchievements([](bool error) { QueueScriptCallback("TriggerResetAchievementCallback", error ? 0 : 1); });
}

void GameCenterShowDefaultAchievementBanner(bool show)
{
    // Takes effect when ReportThroughCache creates an entry for an achievement that is not yet
    // cached, on systems from 5.0 on.
    s_ShowCompletionBanner = show;
}

void GameCenterReportScore(int64_t score, const std::string& category)
{
    GameKitService* service = UsableGameKit();
    if (service == nullptr)
    {
        QueueScriptCallback("ScoreCallbackWrapper", 0);
        return;
    }
    // Scores go directly to the service without a cache, so repeated or lower scores are sent as
    // well.
    service->ReportScore(category, score, [](bool error) { QueueScriptCallback("ScoreCallbackWrapper", error ? 0 : 1); });
}

void GameCenterLoadScores(const std::string& category)
{
    GKLeaderboardQuery query;
    query.category = category;
    query.timeScope = 2;
    query.rangeLocation = 1;
    query.rangeLength = 1;
    // The null leaderboard marks this as the platform's own load, answered by
    // ScoreLoaderCallbackWrapper. The range above asks for a single entry.
    StartScoreLoad(nullptr, query);
}

// The number is taken and the state entered under one lock, so leaderboards created on different
// threads get different handles.
int GcLeaderboardCreate()
{
    std::shared_ptr<GcLeaderboardState> state = std::make_shared<GcLeaderboardState>();
    std::lock_guard<std::mutex> lock(s_LeaderboardsMutex);
    state->handle = s_NextLeaderboardHandle++;
    s_Leaderboards[state->handle] = state;
    return state->handle;
}

void GcLeaderboardLoadScores(int handle, const std::string& category, int from, int count, int playerScope,
                             int timeScope)
{
    GKLeaderboardQuery query;
    query.rangeLocation = from;
    query.rangeLength = count;
    query.playerScope = playerScope;
    LoadLeaderboardScores(handle, category, timeScope, query);
}

// Asks for named players instead of a range chosen by the caller; the range and player scope have
// fixed values here.
void GcLeaderboardLoadScoresWithUsers(int handle, const std::string& category, int timeScope,
                                      const std::vector<std::string>& ids)
{
    GKLeaderboardQuery query;
    query.playerIDs = ids;
    query.rangeLocation = 1;
    query.rangeLength = 10;
    query.playerScope = 0;
    LoadLeaderboardScores(handle, category, timeScope, query);
}

bool GcLeaderboardLoading(int handle)
{
    std::shared_ptr<GcLeaderboardState> leaderboard = FindGcLeaderboard(handle);
    // A disposed or unknown handle reads as not loading.
    return leaderboard && leaderboard->loading;
}

void GcLeaderboardDispose(int handle)
{
    std::lock_guard<std::mutex> lock(s_LeaderboardsMutex);
    auto found = s_Leaderboards.find(handle);
    if (found == s_Leaderboards.end())
        return;
    // Marked before it is erased: running loads and kept calls hold the state by shared pointer
    // and learn of the disposal only from this flag. Disposing the same handle again does nothing.
    found->second->disposed = true;
    s_Leaderboards.erase(found);
}

void GameCenterShowAchievementsUI()
{
    s_ClosedAchievementWrapper.reset();
    // A wrapper whose view is still up is reused. If the root is presenting that view,
    // showAchievementsUI returns early and leaves it untouched.
    if (!s_AchievementWrapper)
        s_AchievementWrapper.reset(new AchievementWrapper());
    s_AchievementWrapper->showAchievementsUI();
}

void GameCenterShowLeaderboardUI()
{
    // The empty category makes the wrapper leave the controller's category and time scope alone.
    GameCenterShowSpecificLeaderboardUI(std::string(), 2);
}

void GameCenterShowSpecificLeaderboardUI(const std::string& category, int timeScope)
{
    s_ClosedLeaderboardWrapper.reset();
    if (!s_LeaderboardWrapper)
        s_LeaderboardWrapper.reset(new LeaderboardWrapper());
    s_LeaderboardWrapper->showLeaderboardUI(category, timeScope);
}

// Returns the native side to its starting state, apart from the handle counter and the installed
// scripts object. Views go first, then waiting calls, the cache and the leaderboards.
void ResetGameCenterState()
{
    // A view still shown is taken away before its wrapper goes.
    if (s_AchievementWrapper)
        s_AchievementWrapper->m_Shown.Dismiss(s_AchievementWrapper->m_AchievementsView.get(), false);
    if (s_LeaderboardWrapper)
        s_LeaderboardWrapper->m_Shown.Dismiss(s_LeaderboardWrapper->m_LeaderboardController.get(), false);
    s_AchievementWrapper.reset();
    s_LeaderboardWrapper.reset();
    s_ClosedAchievementWrapper.reset();
    s_ClosedLeaderboardWrapper.reset();
    ClearGameCenterCalls();
    {
        std::lock_guard<std::mutex> lock(s_AchievementCacheMutex);
        s_AchievementCache.reset();
    }
    s_ShowCompletionBanner = false;
    {
        std::lock_guard<std::mutex> lock(s_LeaderboardsMutex);
        // Clearing the table alone would not be enough: loads still running share these states,
        // and the flag is what makes the drain drop their answers.
        for (auto& entry : s_Leaderboards)
            entry.second->disposed = true;
        s_Leaderboards.clear();
    }
    ForgetGameCenterScriptObjects();
}
