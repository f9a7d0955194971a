using System;

namespace OrvixEngine.SocialPlatforms.Impl
{
    internal static class SocialText
    {
        internal const string Separator = " - ";
        internal const string PlaceholderUserID = "0";
        internal const string PlaceholderUserName = "Uninitialized";
        internal const string PlaceholderAchievementID = "unknown";
        internal const string PlaceholderLeaderboardID = "unknown";
        internal const string PlaceholderLeaderboardTitle = "unknown";
    }

    public class PlayerProfile : IUserProfile
    {
        protected string m_UserName;
        protected string m_ID;
        protected Texture2D m_Image;
        protected bool m_IsFriend;
        protected PlayerState m_State;

        public PlayerProfile()
        {
            m_UserName = SocialText.PlaceholderUserName;
            m_ID = SocialText.PlaceholderUserID;
            m_Image = new Texture2D(32, 32);
            m_IsFriend = false;
            m_State = PlayerState.Offline;
        }

        public PlayerProfile(string name, string id, bool friend)
            : this(name, id, friend, PlayerState.Offline, new Texture2D(0, 0))
        {
        }

        public PlayerProfile(string name, string id, bool friend, PlayerState state, Texture2D image)
        {
            m_UserName = name;
            m_ID = id;
            m_IsFriend = friend;
            m_State = state;
            m_Image = image;
        }

        public override string ToString()
        {
            return id + SocialText.Separator + userName + SocialText.Separator + isFriend + SocialText.Separator + state;
        }

        public void SetUserName(string name) { m_UserName = name; }
        public void SetUserID(string id) { m_ID = id; }
        public void SetImage(Texture2D image) { m_Image = image; }
        public void SetIsFriend(bool value) { m_IsFriend = value; }
        public void SetState(PlayerState state) { m_State = state; }

        public string userName { get { return m_UserName; } }
        public string id { get { return m_ID; } }
        public bool isFriend { get { return m_IsFriend; } }
        public PlayerState state { get { return m_State; } }
        public Texture2D image { get { return m_Image; } }
    }

    public class LocalPlayer : PlayerProfile, ILocalPlayer
    {
        IUserProfile[] m_Friends;
        bool m_Authenticated;
        bool m_Underage;

        public LocalPlayer()
        {
            m_Friends = new PlayerProfile[0];
            m_Authenticated = false;
            m_Underage = false;
        }

        public void Authenticate(Action<bool> callback) { ActiveSocialPlatform.Instance.Authenticate(this, callback); }
        public void LoadFriends(Action<bool> callback) { ActiveSocialPlatform.Instance.LoadFriends(this, callback); }

        public void SetFriends(IUserProfile[] friends) { m_Friends = friends; }
        public void SetAuthenticated(bool value) { m_Authenticated = value; }
        public void SetUnderage(bool value) { m_Underage = value; }

        public IUserProfile[] friends { get { return m_Friends; } }
        public bool authenticated { get { return m_Authenticated; } }
        public bool underage { get { return m_Underage; } }
    }

    public class AchievementProgress : IAchievement
    {
        string m_Id;
        bool m_Completed;
        bool m_Hidden;
        DateTime m_LastReportedDate;
        double m_PercentCompleted;

        public AchievementProgress(string id, double percentCompleted, bool completed, bool hidden, DateTime lastReportedDate)
        {
            m_Id = id;
            m_PercentCompleted = percentCompleted;
            m_Completed = completed;
            m_Hidden = hidden;
            m_LastReportedDate = lastReportedDate;
        }

        public AchievementProgress(string id, double percent)
            : this(id, percent, false, false, DateTime.MinValue)
        {
        }

        public AchievementProgress()
            : this(SocialText.PlaceholderAchievementID, 0.0)
        {
        }

        public override string ToString()
        {
            return id + SocialText.Separator + percentCompleted + SocialText.Separator + completed + SocialText.Separator +
                   hidden + SocialText.Separator + lastReportedDate;
        }

        public void ReportProgress(Action<bool> callback)
        {
            ActiveSocialPlatform.Instance.ReportProgress(id, percentCompleted, callback);
        }

        public void SetCompleted(bool value) { m_Completed = value; }
        public void SetHidden(bool value) { m_Hidden = value; }
        public void SetLastReportedDate(DateTime date) { m_LastReportedDate = date; }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public double percentCompleted { get { return m_PercentCompleted; } set { m_PercentCompleted = value; } }
        public bool completed { get { return m_Completed; } }
        public bool hidden { get { return m_Hidden; } }
        public DateTime lastReportedDate { get { return m_LastReportedDate; } }
    }

    public class AchievementInfo : IAchievementDescription
    {
        string m_Title;
        Texture2D m_Image;
        string m_AchievedDescription;
        string m_UnachievedDescription;
        string m_Id;
        bool m_Hidden;
        int m_Points;

        public AchievementInfo(string id, string title, Texture2D image, string achievedDescription,
                               string unachievedDescription, bool hidden, int points)
        {
            m_Id = id;
            m_Title = title;
            m_Image = image;
            m_AchievedDescription = achievedDescription;
            m_UnachievedDescription = unachievedDescription;
            m_Hidden = hidden;
            m_Points = points;
        }

        public override string ToString()
        {
            return id + SocialText.Separator + title + SocialText.Separator + achievedDescription + SocialText.Separator +
                   unachievedDescription + SocialText.Separator + points + SocialText.Separator + hidden;
        }

        public void SetImage(Texture2D image) { m_Image = image; }

        public string id { get { return m_Id; } set { m_Id = value; } }
        public string title { get { return m_Title; } }
        public Texture2D image { get { return m_Image; } }
        public string achievedDescription { get { return m_AchievedDescription; } }
        public string unachievedDescription { get { return m_UnachievedDescription; } }
        public bool hidden { get { return m_Hidden; } }
        public int points { get { return m_Points; } }
    }

    public class Score : IScore
    {
        string m_FormattedValue;
        string m_UserID;
        string m_LeaderboardID;
        DateTime m_Date;
        int m_Rank;
        long m_Value;

        public Score(string leaderboardID, long value, string userID, DateTime date, string formattedValue, int rank)
        {
            m_LeaderboardID = leaderboardID;
            m_Value = value;
            m_UserID = userID;
            m_Date = date;
            m_FormattedValue = formattedValue;
            m_Rank = rank;
        }

        public Score(string leaderboardID, long value)
            : this(leaderboardID, value, SocialText.PlaceholderUserID, DateTime.Now, "", -1)
        {
        }

        public Score()
            : this(SocialText.PlaceholderLeaderboardID, -1)
        {
        }

        public override string ToString()
        {
            return "Rank: '" + m_Rank + "' Value: '" + m_Value + "' Category: '" + m_LeaderboardID + "' PlayerID: '" +
                   m_UserID + "' Date: '" + m_Date;
        }

        public void ReportScore(Action<bool> callback)
        {
            ActiveSocialPlatform.Instance.ReportScore(m_Value, m_LeaderboardID, callback);
        }

        public void SetDate(DateTime date) { m_Date = date; }
        public void SetFormattedValue(string value) { m_FormattedValue = value; }
        public void SetUserID(string userID) { m_UserID = userID; }
        public void SetRank(int rank) { m_Rank = rank; }

        public string leaderboardID { get { return m_LeaderboardID; } set { m_LeaderboardID = value; } }
        public long value { get { return m_Value; } set { m_Value = value; } }
        public DateTime date { get { return m_Date; } }
        public string formattedValue { get { return m_FormattedValue; } }
        public string userID { get { return m_UserID; } }
        public int rank { get { return m_Rank; } }
    }

    public class LeaderboardQuery : ILeaderboardQuery
    {
        bool m_Loading;
        IScore m_LocalUserScore;
        uint m_MaxRange;
        IScore[] m_Scores;
        string m_Title;
        string[] m_UserIDs;

        public LeaderboardQuery()
        {
            id = SocialText.PlaceholderLeaderboardID;
            range = new Range(1, 10);
            userScope = LeaderboardUserScope.Global;
            timeScope = LeaderboardTimeScope.AllTime;
            m_Loading = false;
            m_LocalUserScore = new Score(SocialText.PlaceholderLeaderboardID, 0);
            m_MaxRange = 0;
            m_Scores = new Score[0];
            m_Title = SocialText.PlaceholderLeaderboardTitle;
            m_UserIDs = new string[0];
        }

        public void SetUserFilter(string[] userIDs) { m_UserIDs = userIDs; }

        public override string ToString()
        {
            return "ID: '" + id + "' Title: '" + m_Title + "' Loading: '" + m_Loading + "' Range: [" + range.from + "," +
                   range.count + "] MaxRange: '" + m_MaxRange + "' Scores: '" + m_Scores.Length + "' UserScope: '" +
                   userScope + "' TimeScope: '" + timeScope + "' UserFilter: '" + m_UserIDs.Length;
        }

        public void LoadScores(Action<bool> callback) { ActiveSocialPlatform.Instance.LoadScores(this, callback); }

        public bool isLoading { get { return ActiveSocialPlatform.Instance.GetLoading(this); } }

        // What the leaderboard itself holds, for platforms that keep it here.
        internal bool loadingState { get { return m_Loading; } }

        public void SetLocalUserScore(IScore score) { m_LocalUserScore = score; }
        public void SetMaxRange(uint maxRange) { m_MaxRange = maxRange; }
        public void SetScores(IScore[] scores) { m_Scores = scores; }
        public void SetTitle(string title) { m_Title = title; }

        public string[] GetUserFilter() { return m_UserIDs; }

        public string id { get; set; }
        public LeaderboardUserScope userScope { get; set; }
        public Range range { get; set; }
        public LeaderboardTimeScope timeScope { get; set; }
        public IScore localUserScore { get { return m_LocalUserScore; } }
        public uint maxRange { get { return m_MaxRange; } }
        public IScore[] scores { get { return m_Scores; } }
        public string title { get { return m_Title; } }
    }
}
