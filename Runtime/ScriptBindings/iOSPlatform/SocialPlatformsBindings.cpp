// Internal calls of OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform
// and GcLeaderboard: glue over the platform layer's social services. A
// request the platform cannot take is answered here at once with failure,
// through the callback the platform would have called.

#include <cstdint>
#include <vector>

#include "Runtime/Core/Services/SocialServices.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace
{
// Name of the managed field that holds the native request, stored as a pointer-sized value where
// null means no request yet. The field is looked up by this text, so renaming it on the managed
// side means changing it here as well.
const char kGcLeaderboardRequestField[] = "m_InternalLeaderboard";

// The managed class whose static methods take the answers. It is null without a Mono manager, and
// AnswerSocialRequestNow then gives up quietly.
ScriptingClassPtr SocialPlatformClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

// Copies a managed string array into native UTF-8 strings in the same order, so the services get a
// list that holds no managed references. An array of length 0 gives an empty list.
std::vector<EngineString> SocialStringArrayToCpp(ScriptingArrayPtr array)
{
    std::vector<EngineString> texts;
    const size_t length = GetScriptingArrayLength(array);
    // Elements are cast to strings without a type check, so the array must really be a string
    // array, as the internal calls that use this declare.
    for (size_t i = 0; i < length; ++i)
        texts.push_back(ScriptingStringToUtf8(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetObject(array, i))));
    return texts;
}

// The platform's failure answer, called now: `argument` is the int or bool
// argument, `records` an empty record array (the record class) or none.
void AnswerSocialRequestNow(const char* method, int parameters, int argument, bool asBoolean,
                            ScriptingClassPtr records = nullptr)
{
    // Class and method are both looked up at the moment of the answer. If either is absent, the
    // answer is dropped and the script's callback does not run.
    ScriptingClassPtr klass = SocialPlatformClass();
    ScriptingMethod found;
    // The method must be static and match in both name and parameter count, so a change to a
    // wrapper's signature in the managed class has to be repeated at the call that names it here.
    if (klass == nullptr || !FindScriptingMethod(found, klass, method, parameters, kScriptingMethodStaticOnly))
        return;
    ScriptingInvocation invocation(found);
    // At most one argument is added, and a record class wins over the number. LoadAchievements
    // passes a class and sends an empty array, ReportProgress passes asBoolean and sends false,
    // Authenticate sends the int 0, and LoadUsers with 0 parameters sends nothing.
    if (records != nullptr)
        invocation.AddArray(ScriptingArrayNew(records, 0, 0));
    else if (parameters == 1 && asBoolean)
        invocation.AddBoolean(argument != 0);
    else if (parameters == 1)
        invocation.AddInt(argument);
    // The invocation runs at once, so the script's callback executes inside the script's own
    // request, before that request returns to it.
    invocation.Invoke();
}

// The member pointer lets one helper fetch whichever record class a request needs. Without a Mono
// manager it gives null, but SocialPlatformClass is null then too, so no answer is invoked with a
// wrong argument.
ScriptingClassPtr SocialRecordClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

// Reads the request without creating one; 0 means the field was not found or nothing has been
// loaded yet. Use LeaderboardRequestFor when a request has to exist.
intptr_t LeaderboardRequestOf(ScriptingObjectPtr leaderboard)
{
    void** slot = GetScriptingObjectPointerField(leaderboard, kGcLeaderboardRequestField);
    return slot != nullptr ? reinterpret_cast<intptr_t>(*slot) : 0;
}

// The leaderboard's request, made on its first load.
intptr_t LeaderboardRequestFor(ScriptingObjectPtr leaderboard)
{
    // The slot is the address of the field inside the managed object, so writing through it is
    // what makes the request last from one call to the next.
    void** slot = GetScriptingObjectPointerField(leaderboard, kGcLeaderboardRequestField);
    if (slot == nullptr)
        return 0;
    // Only an empty field leads to a new request, so repeated loads of one leaderboard share it.
    // If the services give back 0 the field stays null, and the next load tries again.
    if (*slot == nullptr)
        *slot = reinterpret_cast<void*>(GetSocialServices().CreateLeaderboard(leaderboard));
    return reinterpret_cast<intptr_t>(*slot);
}
}

void GameCenterPlatform_CUSTOM_Internal_Authenticate()
{
    // The service's return value says whether it took the request, not how the request ended. On
    // true nothing is called from here; on false the wrapper gets the int 0 at once.
    if (!GetSocialServices().Authenticate())
        AnswerSocialRequestNow("AuthenticateCallbackWrapper", 1, 0, false);
}

bool GameCenterPlatform_CUSTOM_Internal_Authenticated()
{
    return GetSocialServices().IsAuthenticated();
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName()
{
    // The return after the guard serves only the case where control leaves the guarded block
    // without reaching the return inside it; the script then gets null instead of a string.
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetSocialServices().GetUserName());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID()
{
    ORVIX_ICALL_GUARD_BEGIN
    return ScriptingStringFromEngineString(GetSocialServices().GetUserID());
    ORVIX_ICALL_GUARD_END
    return nullptr;
}

bool GameCenterPlatform_CUSTOM_Internal_Underage()
{
    return GetSocialServices().IsUnderage();
}

// Photos become textures once textures can be made from images.
ScriptingRef<Texture2D> GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    // The answer is null on every call, signed in or not, so scripts must cope with a missing
    // picture.
    return ScriptingNullObject();
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends()
{
    // Friends follow the same pattern as authentication: a refused request answers its wrapper
    // with the int 0.
    if (!GetSocialServices().LoadFriends())
        AnswerSocialRequestNow("TriggerFriendsCallbackWrapper", 1, 0, false);
}

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(ScriptingArrayOf<ScriptingStringPtr> ids)
{
    // The ids are converted before the service is asked. The wrapper for a refusal takes no
    // argument, so it only signals that the request is over.
    ORVIX_ICALL_GUARD_BEGIN
    if (!GetSocialServices().LoadUsers(SocialStringArrayToCpp(ids)))
        AnswerSocialRequestNow("TriggerUsersCallbackWrapper", 0, 0, false);
    ORVIX_ICALL_GUARD_END
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    // An accepted request leaves both managed calls below to the platform.
    if (GetSocialServices().LoadAchievementDescriptions())
        return;
    // The order matters: the descriptions are cleared with a count of 0 first, so that the
    // callback triggered next does not find those of an earlier load.
    AnswerSocialRequestNow("ClearAchievementDescriptions", 1, 0, false);
    AnswerSocialRequestNow("TriggerAchievementDescriptionCallback", 0, 0, false);
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements()
{
    // This wrapper expects an array of achievement records, so a refusal is answered with an empty
    // array of that class and the 0 goes unused.
    if (!GetSocialServices().LoadAchievements())
        AnswerSocialRequestNow("AchievementCallbackWrapper", 1, 0, false,
                               SocialRecordClass(&CommonScriptingClasses::gcAchievementData));
}

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ScriptingStringPtr identifier, double percent)
{
    // The wrapper takes a bool, so the 0 arrives as false. The percentage is passed on unchecked.
    ORVIX_ICALL_GUARD_BEGIN
    if (!GetSocialServices().ReportProgress(ICallStringToCpp(identifier), percent))
        AnswerSocialRequestNow("ProgressCallbackWrapper", 1, 0, true);
    ORVIX_ICALL_GUARD_END
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ScriptingStringPtr category)
{
    // Same shape as ReportProgress, with false for a refused score. The score stays 64 bits wide
    // all the way to the service.
    ORVIX_ICALL_GUARD_BEGIN
    if (!GetSocialServices().ReportScore(score, ICallStringToCpp(category)))
        AnswerSocialRequestNow("ScoreCallbackWrapper", 1, 0, true);
    ORVIX_ICALL_GUARD_END
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(ScriptingStringPtr category)
{
    // Loads by category without a leaderboard object. A refusal answers with an empty array of
    // score records, unlike the leaderboard loads further down, which answer with a bool.
    ORVIX_ICALL_GUARD_BEGIN
    if (!GetSocialServices().LoadScores(ICallStringToCpp(category)))
        AnswerSocialRequestNow("ScoreLoaderCallbackWrapper", 1, 0, false,
                               SocialRecordClass(&CommonScriptingClasses::gcScoreData));
    ORVIX_ICALL_GUARD_END
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements()
{
    // A refused reset is answered with false.
    if (!GetSocialServices().ResetAllAchievements())
        AnswerSocialRequestNow("TriggerResetAchievementCallback", 1, 0, true);
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI()
{
    // The calls that show a screen have no callback: nothing is checked or answered here, so a
    // script does not learn whether the screen appeared.
    GetSocialServices().ShowAchievementsUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI()
{
    GetSocialServices().ShowLeaderboardUI();
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr category, int timeScope)
{
    // The time scope goes to the service as the plain number the script gave, with no range check.
    ORVIX_ICALL_GUARD_BEGIN
    GetSocialServices().ShowSpecificLeaderboardUI(ICallStringToCpp(category), timeScope);
    ORVIX_ICALL_GUARD_END
}

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool show)
{
    GetSocialServices().ShowDefaultAchievementBanner(show);
}

// A leaderboard without a request (no platform layer) never loads: its
// callback is answered with failure at once.
void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int from, int count,
                                              int playerScope, int timeScope)
{
    ORVIX_ICALL_GUARD_BEGIN
    const intptr_t request = LeaderboardRequestFor(self);
    // The request is 0 when the managed field was not found or the services created nothing. The
    // script's callback then gets false before this call returns.
    if (request == 0)
    {
        AnswerSocialRequestNow("LeaderboardCallbackWrapper", 1, 0, true);
        return;
    }
    // Range and scopes are passed on as given. The outcome is not tested here; from now on it is
    // up to the services to answer.
    GetSocialServices().LoadLeaderboardScores(request, ICallStringToCpp(category), from, count, playerScope, timeScope);
    ORVIX_ICALL_GUARD_END
}

void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category,
                                                       int timeScope, ScriptingArrayOf<ScriptingStringPtr> ids)
{
    // Follows Internal_LoadScores, but names the players by id and so takes neither a range nor a
    // player scope. Both calls use the same request of the leaderboard.
    ORVIX_ICALL_GUARD_BEGIN
    const intptr_t request = LeaderboardRequestFor(self);
    if (request == 0)
    {
        AnswerSocialRequestNow("LeaderboardCallbackWrapper", 1, 0, true);
        return;
    }
    GetSocialServices().LoadLeaderboardScoresWithUsers(request, ICallStringToCpp(category), timeScope,
                                                       SocialStringArrayToCpp(ids));
    ORVIX_ICALL_GUARD_END
}

bool GcLeaderboard_CUSTOM_Loading(ScriptingObjectPtr self)
{
    // Uses the reading helper, so polling a leaderboard that was never loaded, or was disposed,
    // gives false without creating a request.
    const intptr_t request = LeaderboardRequestOf(self);
    return request != 0 && GetSocialServices().IsLeaderboardLoading(request);
}

// Also runs on the finalizer thread.
void GcLeaderboard_CUSTOM_Dispose(ScriptingObjectPtr self)
{
    void** slot = GetScriptingObjectPointerField(self, kGcLeaderboardRequestField);
    // A second disposal, for example by the finalizer after an explicit one, finds the field null
    // and does nothing.
    if (slot == nullptr || *slot == nullptr)
        return;
    // The field is cleared once the request is released, so the old value is not used again:
    // Loading then gives false, and a later load would create a new request.
    GetSocialServices().DisposeLeaderboard(reinterpret_cast<intptr_t>(*slot));
    *slot = nullptr;
}

void RegisterInternalCalls_OrvixEngineSocialPlatforms()
{
    // Each name is the full managed class, two colons and the method, and must match the managed
    // declaration. The function beside it must take the parameters that declaration passes.
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate",
                         &GameCenterPlatform_CUSTOM_Internal_Authenticate),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated",
                         &GameCenterPlatform_CUSTOM_Internal_Authenticated),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",
                         &GameCenterPlatform_CUSTOM_Internal_UserName),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",
                         &GameCenterPlatform_CUSTOM_Internal_UserID),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage",
                         &GameCenterPlatform_CUSTOM_Internal_Underage),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage",
                         &GameCenterPlatform_CUSTOM_Internal_UserImage),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends",
                         &GameCenterPlatform_CUSTOM_Internal_LoadFriends),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers",
                         &GameCenterPlatform_CUSTOM_Internal_LoadUsers),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions",
                         &GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements",
                         &GameCenterPlatform_CUSTOM_Internal_LoadAchievements),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress",
                         &GameCenterPlatform_CUSTOM_Internal_ReportProgress),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore",
                         &GameCenterPlatform_CUSTOM_Internal_ReportScore),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores",
                         &GameCenterPlatform_CUSTOM_Internal_LoadScores),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements",
                         &GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI",
                         &GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI",
                         &GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowSpecificLeaderboardUI",
                         &GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowDefaultAchievementBanner",
                         &GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
                         &GcLeaderboard_CUSTOM_Internal_LoadScores),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
                         &GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading",
                         &GcLeaderboard_CUSTOM_Loading),
        BindInternalCall("OrvixEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose",
                         &GcLeaderboard_CUSTOM_Dispose),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
