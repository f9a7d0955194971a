// The managed side of the game-service glue: the default delivery of its calls
// to GameCenterPlatform and GcLeaderboard (records filled field by field with
// the runtime's own offsets, references stored through the write barrier), and
// the social services the scripts' platform class asks for.

#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Services/SocialServices.h"
#include "Runtime/Mono/Embedding/MonoIncludes.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Embedding/MonoRuntime.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingInvocation.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/iOSPlatform/Services/GameCenter.h"

namespace
{
// The managed GcLeaderboard of each request, held weakly: the managed side
// owns it and disposes the request from its finalizer.
std::mutex s_GcLeaderboardObjectsMutex;
// Maps a leaderboard handle to the Mono GC handle of its managed object. An entry owns its GC
// handle, so whoever removes the entry has to free the handle first. The lock is needed because
// finalizers run on Mono's finalizer thread, so a dispose can arrive while the main thread is
// delivering calls.
std::map<int, uint32_t> s_GcLeaderboardObjects;

// Null has two causes that callers treat alike: the handle has no entry, or the weak GC handle's
// object has been collected and its finalizer has not yet removed the entry.
ScriptingObjectPtr GcLeaderboardObject(int handle)
{
    std::lock_guard<std::mutex> lock(s_GcLeaderboardObjectsMutex);
    auto found = s_GcLeaderboardObjects.find(handle);
    if (found == s_GcLeaderboardObjects.end())
        return nullptr;
    // Read while the lock is still held, so ForgetGcLeaderboardObject cannot free the GC handle
    // between the lookup and this read.
    return reinterpret_cast<ScriptingObjectPtr>(mono_gchandle_get_target(found->second));
}

// An unknown handle is ignored, so a dispose that comes after ForgetGameCenterScriptObjects does
// not free a GC handle twice.
void ForgetGcLeaderboardObject(int handle)
{
    std::lock_guard<std::mutex> lock(s_GcLeaderboardObjectsMutex);
    auto found = s_GcLeaderboardObjects.find(handle);
    if (found == s_GcLeaderboardObjects.end())
        return;
    // Freed before the erase, because the map entry is where the GC handle is kept.
    mono_gchandle_free(found->second);
    s_GcLeaderboardObjects.erase(found);
}

// Images reach scripts as textures once textures can be made: until then null.
ScriptingObjectPtr GameCenterImageObject()
{
    // Used both for the image field of a user record and for the argument of a kImage call, so the
    // two change together.
    return ScriptingNullObject();
}

// Fills one record: `data` is the value's own bytes (unboxed or an array element).
class GcRecordWriter
{
public:
    // The data pointer must be the first byte of the value, past any object header, and klass must
    // be the class those bytes belong to: offsets are looked up in klass and applied to the
    // pointer unchecked. The writer owns neither.
    GcRecordWriter(ScriptingClassPtr klass, void* data)
        : m_Class(reinterpret_cast<MonoClass*>(klass)), m_Data(static_cast<char*>(data))
    {
    }
    void SetText(const char* name, const std::string& text)
    {
        // The managed string is created once the field is known to exist. Only a char pointer is
        // passed on, so the text ends at its first zero byte.
        if (char* field = Field(name))
            ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(field),
                                    reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(text.c_str())));
    }
    void SetObject(const char* name, ScriptingObjectPtr object)
    {
        if (char* field = Field(name))
            ScriptingStoreReference(reinterpret_cast<ScriptingObjectPtr*>(field), object);
    }
    // The number of bytes copied comes from the C++ type, four here and eight for SetDouble, not
    // from the managed field. A managed field declared narrower would have its neighbour
    // overwritten.
    void SetInt(const char* name, int32_t value) { SetBytes(name, &value, sizeof(value)); }
    void SetDouble(const char* name, double value) { SetBytes(name, &value, sizeof(value)); }

private:
    // A value type's field offsets count the object header it has when boxed.
    char* Field(const char* name)
    {
        // Fields are found by name at run time, so renaming one on the managed side still compiles
        // here. It shows up as the error below, and the rest of the record is still written.
        MonoClassField* field = mono_class_get_field_from_name(m_Class, name);
        if (field == nullptr)
        {
            ErrorString((std::string("The game-service record has no field ") + name).c_str());
            return nullptr;
        }
        // With 8-byte pointers MonoObject takes 16 bytes, so a field reported at offset 24 lies 8
        // bytes into the value.
        return m_Data + mono_field_get_offset(field) - sizeof(MonoObject);
    }
    // A plain copy that bypasses the write barrier, so it must not be used for references; those
    // go through SetText or SetObject.
    void SetBytes(const char* name, const void* bytes, size_t size)
    {
        if (char* field = Field(name))
            memcpy(field, bytes, size);
    }
    MonoClass* m_Class;
    char* m_Data;
};

void WriteGcUserProfile(ScriptingClassPtr klass, void* data, const GcUserProfileData& user)
{
    GcRecordWriter writer(klass, data);
    writer.SetText("userName", user.userName);
    writer.SetText("userID", user.userID);
    writer.SetInt("isFriend", user.isFriend);
    writer.SetObject("image", GameCenterImageObject());
}

void WriteGcDescription(ScriptingClassPtr klass, void* data, const GcAchievementDescriptionData& description)
{
    GcRecordWriter writer(klass, data);
    writer.SetText("identifier", description.identifier);
    writer.SetText("title", description.title);
    writer.SetObject("image", ScriptingNullObject()); // delivered later on its own
    writer.SetText("achievedDescription", description.achievedDescription);
    writer.SetText("unachievedDescription", description.unachievedDescription);
    writer.SetInt("hidden", description.hidden);
    writer.SetInt("points", description.points);
}

void WriteGcAchievement(ScriptingClassPtr klass, void* data, const GcAchievementData& achievement)
{
    GcRecordWriter writer(klass, data);
    writer.SetText("identifier", achievement.identifier);
    // The managed field is named percentCompleted, unlike the C++ member percentComplete. The
    // string has to match the managed spelling.
    writer.SetDouble("percentCompleted", achievement.percentComplete);
    writer.SetInt("completed", achievement.completed);
    writer.SetInt("hidden", achievement.hidden);
    writer.SetInt("lastReportedDate", achievement.lastReportedDate);
}

void WriteGcScore(ScriptingClassPtr klass, void* data, const GcScoreData& score)
{
    // The 64-bit score crosses as two 32-bit halves. Going through unsigned keeps the bit pattern:
    // 4294967301 (2^32 + 5) gives valueLow 5 and valueHigh 1, and -1 gives -1 in both.
    const uint64_t value = static_cast<uint64_t>(score.value);
    GcRecordWriter writer(klass, data);
    writer.SetText("category", score.category);
    writer.SetInt("valueLow", static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFu)));
    writer.SetInt("valueHigh", static_cast<int32_t>(static_cast<uint32_t>(value >> 32)));
    writer.SetInt("date", score.date);
    writer.SetText("formattedValue", score.formattedValue);
    writer.SetText("playerID", score.playerID);
    writer.SetInt("rank", score.rank);
}

// A new boxed record; its value bytes go to the call.
void* NewGcRecord(ScriptingClassPtr klass)
{
    ScriptingObjectPtr boxed = ScriptingObjectNew(klass);
    // Unboxing yields a pointer into the boxed object, just past its header, which is the layout
    // GcRecordWriter expects. Null means the object could not be created.
    return boxed != nullptr ? ScriptingValueUnbox(boxed) : nullptr;
}

template<class Record>
ScriptingArrayPtr NewGcRecordArray(ScriptingClassPtr klass, const std::vector<Record>& records,
                                   void (*write)(ScriptingClassPtr, void*, const Record&))
{
    // The size of one unboxed value without an object header. It is both the element size the
    // array is created with and the stride used to reach element i, so the two must stay the same
    // number.
    const size_t elementSize = mono_class_value_size(reinterpret_cast<MonoClass*>(klass), nullptr);
    ScriptingArrayPtr array = ScriptingArrayNew(klass, elementSize, records.size());
    if (array == nullptr)
        return nullptr;
    // Records are written straight into the array's own storage with no boxing. An empty list
    // skips the loop and still yields an array of length zero, so scripts get a call with no
    // entries, not a missing call.
    for (size_t i = 0; i < records.size(); ++i)
        write(klass, GetScriptingArrayElementPtr(array, i, elementSize), records[i]);
    return array;
}

// Tells a callback taking bool from one taking int, since kInt calls serve both and the method
// lookup goes by name and parameter count. A method with no signature or no parameters counts as
// not boolean.
bool FirstParameterIsBoolean(const ScriptingMethod& method)
{
    MonoMethodSignature* signature = mono_method_signature(reinterpret_cast<MonoMethod*>(method.method));
    if (signature == nullptr || mono_signature_get_param_count(signature) < 1)
        return false;
    // Mono's parameter iterator has to start as null; the first call then returns the first
    // parameter.
    void* iterator = nullptr;
    MonoType* first = mono_signature_get_params(signature, &iterator);
    return first != nullptr && mono_type_get_type(first) == MONO_TYPE_BOOLEAN;
}

int GameCenterCallParameterCount(GameCenterCall::Kind kind)
{
    // Must agree with what AddGameCenterArguments adds for the same kind. kUser, for example,
    // looks up a two-parameter method and then adds the record and the index. A new kind falls
    // into the default of one until it is listed here.
    switch (kind)
    {
    case GameCenterCall::kNoArgument: return 0;
    case GameCenterCall::kUser:
    case GameCenterCall::kDescription:
    case GameCenterCall::kImage: return 2;
    default: return 1;
    }
}

// Adds the call's arguments; false when a record class is missing.
bool AddGameCenterArguments(ScriptingInvocation& invocation, const GameCenterCall& call,
                            const CommonScriptingClasses& classes)
{
    // Arguments are added in the order of the managed parameters, so a record or image comes
    // before its index.
    switch (call.kind)
    {
    case GameCenterCall::kNoArgument: return true;
    case GameCenterCall::kInt:
        // The same stored value serves both forms: 1 arrives as true in a bool method and as 1 in
        // an int method.
        if (FirstParameterIsBoolean(invocation.method))
            invocation.AddBoolean(call.intArgument != 0);
        else
            invocation.AddInt(call.intArgument);
        return true;
    case GameCenterCall::kUser:
    {
        // A missing class and a failed allocation both end as null, so a single test covers them.
        void* record = classes.gcUserProfileData != nullptr ? NewGcRecord(classes.gcUserProfileData) : nullptr;
        if (record == nullptr)
            return false;
        WriteGcUserProfile(classes.gcUserProfileData, record, call.user);
        invocation.AddStruct(record);
        invocation.AddInt(call.index);
        return true;
    }
    case GameCenterCall::kDescription:
    {
        void* record =
            classes.gcAchievementDescriptionData != nullptr ? NewGcRecord(classes.gcAchievementDescriptionData) : nullptr;
        if (record == nullptr)
            return false;
        WriteGcDescription(classes.gcAchievementDescriptionData, record, call.description);
        invocation.AddStruct(record);
        invocation.AddInt(call.index);
        return true;
    }
    case GameCenterCall::kImage:
        invocation.AddObject(GameCenterImageObject());
        invocation.AddInt(call.index);
        return true;
    case GameCenterCall::kAchievements:
    {
        if (classes.gcAchievementData == nullptr)
            return false;
        ScriptingArrayPtr array = NewGcRecordArray(classes.gcAchievementData, call.achievements, &WriteGcAchievement);
        // A null array is added too, but the false returned next makes Call give up before
        // invoking.
        invocation.AddArray(array);
        return array != nullptr;
    }
    case GameCenterCall::kScores:
    {
        if (classes.gcScoreData == nullptr)
            return false;
        ScriptingArrayPtr array = NewGcRecordArray(classes.gcScoreData, call.scores, &WriteGcScore);
        invocation.AddArray(array);
        return array != nullptr;
    }
    case GameCenterCall::kScore:
    {
        void* record = classes.gcScoreData != nullptr ? NewGcRecord(classes.gcScoreData) : nullptr;
        if (record == nullptr)
            return false;
        WriteGcScore(classes.gcScoreData, record, call.score);
        invocation.AddStruct(record);
        return true;
    }
    // The cast keeps the 32 bits as they are, so a range of 4294967295 arrives as -1 in a signed
    // parameter.
    case GameCenterCall::kRange: invocation.AddInt(static_cast<int>(call.range)); return true;
    case GameCenterCall::kText: invocation.AddString(call.text.c_str()); return true;
    }
    // Reached only by a value outside the enum, since each case above returns.
    return false;
}

// The platform layer of the scripts' game-service classes.
class GameCenterSocialServices : public SocialServices
{
public:
    // True here and in the other requests below says that the request was passed on, not that it
    // succeeded. The outcome arrives later as a script call.
    bool Authenticate() override { GameCenterAuthenticate(); return true; }
    bool IsAuthenticated() override { return GameCenterAuthenticated(); }
    EngineString GetUserName() override { return GameCenterUserName().c_str(); }
    EngineString GetUserID() override { return GameCenterUserID().c_str(); }
    bool IsUnderage() override { return GameCenterUnderage(); }
    bool LoadFriends() override { GameCenterLoadFriends(); return true; }
    bool LoadUsers(const std::vector<EngineString>& ids) override
    {
        GameCenterLoadUsers(ToStdStrings(ids));
        return true;
    }
    bool LoadAchievementDescriptions() override { GameCenterLoadAchievementDescriptions(); return true; }
    bool LoadAchievements() override { GameCenterLoadAchievements(); return true; }
    bool ReportProgress(const EngineString& identifier, double percent) override
    {
        GameCenterReportProgress(identifier.c_str(), percent);
        return true;
    }
    bool ReportScore(int64_t score, const EngineString& category) override
    {
        GameCenterReportScore(score, category.c_str());
        return true;
    }
    bool LoadScores(const EngineString& category) override { GameCenterLoadScores(category.c_str()); return true; }
    bool ResetAllAchievements() override { GameCenterResetAllAchievements(); return true; }
    void ShowDefaultAchievementBanner(bool show) override { GameCenterShowDefaultAchievementBanner(show); }
    void ShowAchievementsUI() override { GameCenterShowAchievementsUI(); }
    void ShowLeaderboardUI() override { GameCenterShowLeaderboardUI(); }
    void ShowSpecificLeaderboardUI(const EngineString& category, int timeScope) override
    {
        GameCenterShowSpecificLeaderboardUI(category.c_str(), timeScope);
    }

    intptr_t CreateLeaderboard(ScriptingObjectPtr leaderboard) override
    {
        // Zero is never a valid handle, and in GameCenterCall::leaderboard it marks a static call,
        // so it can stand for "no leaderboard" here.
        if (leaderboard == nullptr)
            return 0;
        const int handle = GcLeaderboardCreate();
        std::lock_guard<std::mutex> lock(s_GcLeaderboardObjectsMutex);
        // The false turns off resurrection tracking: the weak reference reads as null once the
        // object is found unreachable, even before its finalizer has run. A strong handle would
        // keep the object alive, and the finalizer that disposes the request would never run.
        s_GcLeaderboardObjects[handle] = mono_gchandle_new_weakref(reinterpret_cast<MonoObject*>(leaderboard), false);
        return handle;
    }
    void LoadLeaderboardScores(intptr_t request, const EngineString& category, int from, int count, int playerScope,
                               int timeScope) override
    {
        // The request is the int handle that CreateLeaderboard widened to intptr_t, so narrowing
        // it back loses nothing.
        GcLeaderboardLoadScores(static_cast<int>(request), category.c_str(), from, count, playerScope, timeScope);
    }
    void LoadLeaderboardScoresWithUsers(intptr_t request, const EngineString& category, int timeScope,
                                        const std::vector<EngineString>& ids) override
    {
        GcLeaderboardLoadScoresWithUsers(static_cast<int>(request), category.c_str(), timeScope, ToStdStrings(ids));
    }
    bool IsLeaderboardLoading(intptr_t request) override { return GcLeaderboardLoading(static_cast<int>(request)); }
    void DisposeLeaderboard(intptr_t request) override
    {
        // Stops calls for this leaderboard first, then drops the weak handle. A call that is still
        // delivered afterwards finds no object and ends in Call.
        GcLeaderboardDispose(static_cast<int>(request));
        ForgetGcLeaderboardObject(static_cast<int>(request));
    }

private:
    static std::vector<std::string> ToStdStrings(const std::vector<EngineString>& texts)
    {
        std::vector<std::string> out;
        for (const EngineString& text : texts)
            out.push_back(text.c_str());
        return out;
    }
};

GameCenterSocialServices s_GameCenterSocialServices;
}

void GameCenterScripts::Call(const GameCenterCall& call)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager or a running runtime the call is dropped; nothing here keeps it for a
    // later try.
    if (manager == nullptr || !IsScriptingRuntimeInitialized())
        return;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    ScriptingObjectPtr target = nullptr;
    ScriptingClassPtr klass = classes.gameCenterPlatform;
    if (call.leaderboard != 0)
    {
        // A leaderboard the scripts no longer hold gets nothing.
        target = GcLeaderboardObject(call.leaderboard);
        if (target == nullptr)
            return;
        // Taken from the object itself, so the method is looked up in the object's actual class.
        klass = ScriptingObjectGetClass(target);
    }
    if (klass == nullptr)
        return;
    ScriptingMethod method;
    // Name, parameter count and static or instance must all fit. The filter keeps a leaderboard
    // call from binding to a static method, and a platform call from binding to an instance method
    // that would have no object.
    if (!FindScriptingMethod(method, klass, call.method, GameCenterCallParameterCount(call.kind),
                             target != nullptr ? kScriptingMethodInstanceOnly : kScriptingMethodStaticOnly))
    {
        ErrorString((std::string("The game-service scripts have no method ") + call.method).c_str());
        return;
    }
    // Built before the arguments are added, because a kInt call inspects invocation.method to
    // choose between bool and int.
    ScriptingInvocation invocation(method);
    invocation.object = target;
    // A missing record class or failed allocation ends the call without a log entry, unlike a
    // missing method.
    if (!AddGameCenterArguments(invocation, call, classes))
        return;
    invocation.Invoke();
}

// Leaderboard calls delivered after this find no object and are dropped. Freeing a GC handle is a
// Mono call, so this has to run while the runtime still exists.
void ForgetGameCenterScriptObjects()
{
    std::lock_guard<std::mutex> lock(s_GcLeaderboardObjectsMutex);
    for (auto& entry : s_GcLeaderboardObjects)
        mono_gchandle_free(entry.second);
    s_GcLeaderboardObjects.clear();
}

bool InstallGameCenterServices()
{
    // The slot receives the address of a file-level static object, so nothing is allocated for it
    // and nothing has to be freed on uninstall. The slot's result goes to the caller unchanged.
    return GetSocialServicesSlot().Install(&s_GameCenterSocialServices);
}

void UninstallGameCenterServices()
{
    GetSocialServicesSlot().Uninstall(&s_GameCenterSocialServices);
}
