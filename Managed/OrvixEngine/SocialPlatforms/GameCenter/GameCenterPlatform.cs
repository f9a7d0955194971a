using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using OrvixEngine.SocialPlatforms.Impl;

namespace OrvixEngine.SocialPlatforms.GameCenter
{
    // The social platform over the game service. Requests start in the native
    // glue and return at once; the glue answers by calling the static methods
    // below by name on the main thread. One stored callback per kind of request:
    // a newer request takes over the answers of an older one still under way.
    // A null callback is allowed everywhere: the request runs, its answer goes nowhere.
    public class GameCenterPlatform : IPlatformService
    {
        // Counts the glue may announce; more is refused as corrupt.
        const int kMaxAnnouncedCount = 65536;

        static Action<bool> s_AuthenticateCallback;
        static Action<bool> s_FriendsCallback;
        static Action<IAchievementDescription[]> s_AchievementDescriptionLoaderCallback;
        static Action<IAchievement[]> s_AchievementLoaderCallback;
        static Action<bool> s_ProgressCallback;
        static Action<bool> s_ScoreCallback;
        static Action<IScore[]> s_ScoreLoaderCallback;
        static Action<bool> s_LeaderboardCallback;
        static Action<IUserProfile[]> s_UsersCallback;
        static AchievementInfo[] s_adCache;
        static PlayerProfile[] s_friends;
        static PlayerProfile[] s_users;
        static Action<bool> s_ResetAchievements;
        static LocalPlayer m_LocalUser;
        static List<GcLeaderboard> m_GcBoards;

        static GameCenterPlatform()
        {
            s_adCache = new AchievementInfo[0];
            s_friends = new PlayerProfile[0];
            s_users = new PlayerProfile[0];
            m_GcBoards = new List<GcLeaderboard>();
        }

        public GameCenterPlatform()
        {
        }

        // --- The platform interface ----------------------------------------------------------
        public ILocalPlayer localUser
        {
            get
            {
                if (m_LocalUser == null)
                    m_LocalUser = new LocalPlayer();
                if (Internal_Authenticated() && m_LocalUser.id == new PlayerProfile().id)
                    PopulateLocalUser();
                return m_LocalUser;
            }
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new PlayerProfile[0]);
                return;
            }
            s_UsersCallback = callback;
            Internal_LoadUsers(userIDs);
        }

        public void ReportProgress(string id, double progress, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_ProgressCallback = callback;
            Internal_ReportProgress(id, progress);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new AchievementInfo[0]);
                return;
            }
            s_AchievementDescriptionLoaderCallback = callback;
            Internal_LoadAchievementDescriptions();
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new AchievementProgress[0]);
                return;
            }
            s_AchievementLoaderCallback = callback;
            Internal_LoadAchievements();
        }

        public IAchievement CreateAchievement()
        {
            return new AchievementProgress();
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_ScoreCallback = callback;
            Internal_ReportScore(score, board);
        }

        public void LoadScores(string category, Action<IScore[]> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(new Score[0]);
                return;
            }
            s_ScoreLoaderCallback = callback;
            Internal_LoadScores(category);
        }

        public ILeaderboardQuery CreateLeaderboard()
        {
            return new LeaderboardQuery();
        }

        public void ShowAchievementsUI()
        {
            Internal_ShowAchievementsUI();
        }

        public void ShowLeaderboardUI()
        {
            Internal_ShowLeaderboardUI();
        }

        public void Authenticate(ILocalPlayer user, Action<bool> callback)
        {
            s_AuthenticateCallback = callback;
            Internal_Authenticate();
        }

        public void LoadFriends(ILocalPlayer user, Action<bool> callback)
        {
            s_FriendsCallback = callback;
            Internal_LoadFriends();
        }

        public void LoadScores(ILeaderboardQuery board, Action<bool> callback)
        {
            if (!VerifyAuthentication())
            {
                if (callback != null)
                    callback(false);
                return;
            }
            s_LeaderboardCallback = callback;
            LeaderboardQuery query = (LeaderboardQuery)board;
            GcLeaderboard handle = new GcLeaderboard(query);
            m_GcBoards.Add(handle);
            string[] filter = query.GetUserFilter();
            if (filter != null && filter.Length > 0)
                handle.Internal_LoadScoresWithUsers(board.id, (int)board.timeScope, filter);
            else
                handle.Internal_LoadScores(board.id, board.range.from, board.range.count, (int)board.userScope,
                                           (int)board.timeScope);
        }

        public bool GetLoading(ILeaderboardQuery board)
        {
            if (!VerifyAuthentication())
                return false;
            foreach (GcLeaderboard handle in m_GcBoards)
            {
                if (handle.Contains((LeaderboardQuery)board))
                    return handle.Loading();
            }
            return false;
        }

        // --- Further members ---------------------------------------------------------------------
        public static void ResetAllAchievements(Action<bool> callback)
        {
            s_ResetAchievements = callback;
            Internal_ResetAllAchievements();
        }

        public static void ShowDefaultAchievementCompletionBanner(bool value)
        {
            Internal_ShowDefaultAchievementBanner(value);
        }

        public static void ShowLeaderboardUI(string leaderboardID, LeaderboardTimeScope timeScope)
        {
            Internal_ShowSpecificLeaderboardUI(leaderboardID, (int)timeScope);
        }

        // --- Answers of the glue -------------------------------------------------------------------
        static void AuthenticateCallbackWrapper(int result)
        {
            if (s_AuthenticateCallback == null)
                return;
            PopulateLocalUser();
            s_AuthenticateCallback(result == 1);
        }

        static void ClearFriends(int count)
        {
            SafeClearArray(ref s_friends, count);
        }

        static void SetFriends(GcUserProfileData data, int index)
        {
            data.StoreInArray(ref s_friends, index);
        }

        static void SetFriendImage(Texture2D texture, int index)
        {
            SafeSetUserImage(ref s_friends, texture, index);
        }

        static void TriggerFriendsCallbackWrapper(int result)
        {
            if (s_friends != null && m_LocalUser != null)
                m_LocalUser.SetFriends(s_friends);
            if (s_FriendsCallback != null)
                s_FriendsCallback(result == 1);
        }

        static void ClearUsers(int count)
        {
            SafeClearArray(ref s_users, count);
        }

        static void SetUser(GcUserProfileData data, int index)
        {
            data.StoreInArray(ref s_users, index);
        }

        static void SetUserImage(Texture2D texture, int index)
        {
            SafeSetUserImage(ref s_users, texture, index);
        }

        static void TriggerUsersCallbackWrapper()
        {
            if (s_UsersCallback != null)
                s_UsersCallback(s_users);
        }

        static void ClearAchievementDescriptions(int count)
        {
            if (!IsAcceptableCount(count))
                return;
            if (count < 0)
                count = 0;
            if (s_adCache == null || s_adCache.Length != count)
                s_adCache = new AchievementInfo[count];
        }

        static void SetAchievementDescription(GcAchievementDescriptionData data, int index)
        {
            if (s_adCache == null || index < 0 || index >= s_adCache.Length)
            {
                Debug.Log("Achievement description index " + index + " is out of bounds");
                return;
            }
            s_adCache[index] = data.CreateDescription();
        }

        static void SetAchievementDescriptionImage(Texture2D texture, int index)
        {
            if (s_adCache == null || index < 0 || index >= s_adCache.Length)
            {
                Debug.Log("Achievement description image index " + index + " is out of bounds");
                return;
            }
            if (s_adCache[index] == null)
            {
                Debug.Log("No achievement description at index " + index + " for its image");
                return;
            }
            s_adCache[index].SetImage(texture);
        }

        static void TriggerAchievementDescriptionCallback()
        {
            if (s_AchievementDescriptionLoaderCallback == null || s_adCache == null)
                return;
            if (s_adCache.Length == 0)
                Debug.Log("No achievement descriptions returned");
            s_AchievementDescriptionLoaderCallback(s_adCache);
        }

        static void AchievementCallbackWrapper(GcAchievementData[] result)
        {
            if (s_AchievementLoaderCallback == null)
                return;
            if (result.Length == 0)
                Debug.Log("No achievements returned");
            AchievementProgress[] achievements = new AchievementProgress[result.Length];
            for (int i = 0; i < result.Length; ++i)
                achievements[i] = result[i].CreateAchievement();
            s_AchievementLoaderCallback(achievements);
        }

        static void ProgressCallbackWrapper(bool success)
        {
            if (s_ProgressCallback != null)
                s_ProgressCallback(success);
        }

        static void ScoreCallbackWrapper(bool success)
        {
            if (s_ScoreCallback != null)
                s_ScoreCallback(success);
        }

        static void ScoreLoaderCallbackWrapper(GcScoreData[] result)
        {
            if (s_ScoreLoaderCallback == null)
                return;
            Score[] scores = new Score[result.Length];
            for (int i = 0; i < result.Length; ++i)
                scores[i] = result[i].CreateScore();
            s_ScoreLoaderCallback(scores);
        }

        static void LeaderboardCallbackWrapper(bool success)
        {
            if (s_LeaderboardCallback != null)
                s_LeaderboardCallback(success);
        }

        static void TriggerResetAchievementCallback(bool success)
        {
            if (s_ResetAchievements != null)
                s_ResetAchievements(success);
        }

        // --- Helpers ---------------------------------------------------------------------------------
        bool VerifyAuthentication()
        {
            if (!localUser.authenticated)
            {
                Debug.Log("Not authenticated with the game service: authenticate the local user first");
                return false;
            }
            return true;
        }

        static void PopulateLocalUser()
        {
            if (m_LocalUser == null)
                m_LocalUser = new LocalPlayer();
            m_LocalUser.SetAuthenticated(Internal_Authenticated());
            m_LocalUser.SetUserName(Internal_UserName());
            m_LocalUser.SetUserID(Internal_UserID());
            m_LocalUser.SetUnderage(Internal_Underage());
            m_LocalUser.SetImage(Internal_UserImage());
        }

        // A count the glue announces: above the limit it is refused (logged).
        static bool IsAcceptableCount(int count)
        {
            if (count > kMaxAnnouncedCount)
            {
                Debug.Log("Refused a game-service answer of " + count + " entries");
                return false;
            }
            return true;
        }

        // Keeps the array (and its entries) when the count is unchanged; a count
        // below 0 gives an empty array.
        static void SafeClearArray(ref PlayerProfile[] array, int count)
        {
            if (!IsAcceptableCount(count))
                return;
            if (count < 0)
                count = 0;
            if (array == null || array.Length != count)
                array = new PlayerProfile[count];
        }

        static void SafeSetUserImage(ref PlayerProfile[] array, Texture2D texture, int index)
        {
            if (array == null || index < 0 || index >= array.Length)
            {
                Debug.Log("User image index " + index + " is out of bounds");
                Debug.Log("No user image set at index " + index);
                return;
            }
            if (array[index] == null)
            {
                Debug.Log("No user at index " + index + " for its image");
                return;
            }
            array[index].SetImage(texture);
        }

        // --- Native glue -------------------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Authenticate();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Authenticated();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserName();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string Internal_UserID();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool Internal_Underage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Texture2D Internal_UserImage();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadFriends();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadUsers(string[] userIDs);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievementDescriptions();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportProgress(string id, double progress);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ReportScore(long score, string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_LoadScores(string category);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowAchievementsUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowLeaderboardUI();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowSpecificLeaderboardUI(string leaderboardID, int timeScope);
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ResetAllAchievements();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ShowDefaultAchievementBanner(bool value);
    }
}
