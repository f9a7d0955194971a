using System;

namespace OrvixEngine.SocialPlatforms
{
    public enum PlayerState
    {
        Online = 0,
        Playing = 1,
        Away = 2,
        Offline = 3
    }

    public enum LeaderboardUserScope
    {
        Global = 0,
        FriendsOnly = 1
    }

    public enum LeaderboardTimeScope
    {
        Today = 0,
        Week = 1,
        AllTime = 2
    }

    public struct Range
    {
        public int from;
        public int count;

        public Range(int fromValue, int valueCount)
        {
            from = fromValue;
            count = valueCount;
        }
    }

    public interface IUserProfile
    {
        string userName { get; }
        string id { get; }
        bool isFriend { get; }
        PlayerState state { get; }
        Texture2D image { get; }
    }

    public interface ILocalPlayer : IUserProfile
    {
        void Authenticate(Action<bool> callback);
        void LoadFriends(Action<bool> callback);
        IUserProfile[] friends { get; }
        bool authenticated { get; }
        bool underage { get; }
    }

    public interface IAchievement
    {
        void ReportProgress(Action<bool> callback);
        string id { get; set; }
        double percentCompleted { get; set; }
        bool completed { get; }
        bool hidden { get; }
        DateTime lastReportedDate { get; }
    }

    public interface IAchievementDescription
    {
        string id { get; set; }
        string title { get; }
        Texture2D image { get; }
        string achievedDescription { get; }
        string unachievedDescription { get; }
        bool hidden { get; }
        int points { get; }
    }

    public interface IScore
    {
        void ReportScore(Action<bool> callback);
        string leaderboardID { get; set; }
        long value { get; set; }
        DateTime date { get; }
        string formattedValue { get; }
        string userID { get; }
        int rank { get; }
    }

    public interface ILeaderboardQuery
    {
        void SetUserFilter(string[] userIDs);
        void LoadScores(Action<bool> callback);
        bool isLoading { get; }
        string id { get; set; }
        LeaderboardUserScope userScope { get; set; }
        Range range { get; set; }
        LeaderboardTimeScope timeScope { get; set; }
        IScore localUserScore { get; }
        uint maxRange { get; }
        IScore[] scores { get; }
        string title { get; }
    }

    public interface IPlatformService
    {
        void Authenticate(ILocalPlayer user, Action<bool> callback);
        void LoadFriends(ILocalPlayer user, Action<bool> callback);
        void LoadScores(ILeaderboardQuery board, Action<bool> callback);
        bool GetLoading(ILeaderboardQuery board);
        ILocalPlayer localUser { get; }
        void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback);
        void ReportProgress(string achievementID, double progress, Action<bool> callback);
        void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback);
        void LoadAchievements(Action<IAchievement[]> callback);
        void ReportScore(long score, string board, Action<bool> callback);
        void LoadScores(string leaderboardID, Action<IScore[]> callback);
        void ShowAchievementsUI();
        void ShowLeaderboardUI();
        ILeaderboardQuery CreateLeaderboard();
        IAchievement CreateAchievement();
    }

    // Holds the current platform; the game service's platform unless a script sets another.
    public static class ActiveSocialPlatform
    {
        static IPlatformService s_Active;

        public static IPlatformService Instance
        {
            get
            {
                if (s_Active == null)
                    s_Active = SelectSocialPlatform();
                return s_Active;
            }
            set { s_Active = value; }
        }

        public static IPlatformService SelectSocialPlatform()
        {
            return new GameCenter.GameCenterPlatform();
        }
    }

    public static class SocialService
    {
        public static IPlatformService Active
        {
            get { return ActiveSocialPlatform.Instance; }
            set { ActiveSocialPlatform.Instance = value; }
        }

        public static ILocalPlayer localUser { get { return Active.localUser; } }

        public static void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback) { Active.LoadUsers(userIDs, callback); }
        public static void ReportProgress(string achievementID, double progress, Action<bool> callback) { Active.ReportProgress(achievementID, progress, callback); }
        public static void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback) { Active.LoadAchievementDescriptions(callback); }
        public static void LoadAchievements(Action<IAchievement[]> callback) { Active.LoadAchievements(callback); }
        public static void ReportScore(long score, string board, Action<bool> callback) { Active.ReportScore(score, board, callback); }
        public static void LoadScores(string leaderboardID, Action<IScore[]> callback) { Active.LoadScores(leaderboardID, callback); }
        public static ILeaderboardQuery CreateLeaderboard() { return Active.CreateLeaderboard(); }
        public static IAchievement CreateAchievement() { return Active.CreateAchievement(); }
        public static void ShowAchievementsUI() { Active.ShowAchievementsUI(); }
        public static void ShowLeaderboardUI() { Active.ShowLeaderboardUI(); }
    }
}
