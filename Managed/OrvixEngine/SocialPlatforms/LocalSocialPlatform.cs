using System;
using System.Collections.Generic;
using OrvixEngine.SocialPlatforms.Impl;

namespace OrvixEngine.SocialPlatforms
{
    // An in-memory platform with sample data, for trying the social classes
    // without a game service. Nothing selects it; a script may make it the
    // active platform. Until the local player has authenticated, every request
    // logs an error and answers nothing.
    public class LocalSocialPlatform : IPlatformService
    {
        static LocalPlayer s_LocalUser;
        static Comparison<IScore> s_ScoreComparison;

        List<PlayerProfile> m_Friends = new List<PlayerProfile>();
        List<PlayerProfile> m_Users = new List<PlayerProfile>();
        List<AchievementInfo> m_AchievementDescriptions = new List<AchievementInfo>();
        List<AchievementProgress> m_Achievements = new List<AchievementProgress>();
        List<LeaderboardQuery> m_Leaderboards = new List<LeaderboardQuery>();
        Texture2D m_DefaultTexture;

        internal const string kLocalUserID = "1000";
        internal const string kLocalUserName = "LocalUser";
        internal const string kSampleLeaderboardID = "Leaderboard01";
        const string kNotAuthenticated = "You need to authenticate the local user first";
        const string kScoreSuffix = " points";

        public ILocalPlayer localUser
        {
            get
            {
                if (s_LocalUser == null)
                    s_LocalUser = new LocalPlayer();
                return s_LocalUser;
            }
        }

        public void Authenticate(ILocalPlayer user, Action<bool> callback)
        {
            LocalPlayer player = (LocalPlayer)user;
            m_DefaultTexture = CreateDummyTexture(32, 32);
            PopulateStaticData();
            player.SetAuthenticated(true);
            player.SetUnderage(false);
            player.SetUserID(kLocalUserID);
            player.SetUserName(kLocalUserName);
            player.SetImage(m_DefaultTexture);
            if (callback != null)
                callback(true);
        }

        public void LoadFriends(ILocalPlayer user, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            ((LocalPlayer)user).SetFriends(m_Friends.ToArray());
            if (callback != null)
                callback(true);
        }

        public void LoadUsers(string[] userIDs, Action<IUserProfile[]> callback)
        {
            if (!VerifyUser())
                return;
            List<IUserProfile> found = new List<IUserProfile>();
            foreach (string userID in userIDs)
            {
                foreach (PlayerProfile user in m_Users)
                {
                    if (user.id == userID)
                        found.Add(user);
                }
                foreach (PlayerProfile friend in m_Friends)
                {
                    if (friend.id == userID)
                        found.Add(friend);
                }
            }
            if (callback != null)
                callback(found.ToArray());
        }

        // Progress never goes back: a report below the stored progress of that
        // achievement changes nothing and adds no second achievement.
        public void ReportProgress(string achievementID, double progress, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            bool known = false;
            foreach (AchievementProgress achievement in m_Achievements)
            {
                if (achievement.id != achievementID)
                    continue;
                known = true;
                if (achievement.percentCompleted <= progress)
                {
                    if (progress >= 100.0)
                        achievement.SetCompleted(true);
                    achievement.SetHidden(false);
                    achievement.SetLastReportedDate(DateTime.Now);
                    achievement.percentCompleted = progress;
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            if (known)
            {
                if (callback != null)
                    callback(true);
                return;
            }
            foreach (AchievementInfo description in m_AchievementDescriptions)
            {
                if (description.id == achievementID)
                {
                    m_Achievements.Add(new AchievementProgress(achievementID, progress, progress >= 100.0, false, DateTime.Now));
                    if (callback != null)
                        callback(true);
                    return;
                }
            }
            Debug.LogError("Achievement ID not found");
            if (callback != null)
                callback(false);
        }

        public void LoadAchievementDescriptions(Action<IAchievementDescription[]> callback)
        {
            if (!VerifyUser())
                return;
            if (callback != null)
                callback(m_AchievementDescriptions.ToArray());
        }

        public void LoadAchievements(Action<IAchievement[]> callback)
        {
            if (!VerifyUser())
                return;
            if (callback != null)
                callback(m_Achievements.ToArray());
        }

        public void ReportScore(long score, string board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            foreach (LeaderboardQuery leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != board)
                    continue;
                List<IScore> scores = new List<IScore>(leaderboard.scores);
                scores.Add(new Score(board, score, localUser.id, DateTime.Now, score + kScoreSuffix, 0));
                leaderboard.SetScores(scores.ToArray());
                if (callback != null)
                    callback(true);
                return;
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(false);
        }

        public void LoadScores(string leaderboardID, Action<IScore[]> callback)
        {
            if (!VerifyUser())
                return;
            foreach (LeaderboardQuery leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != leaderboardID)
                    continue;
                SortScores(leaderboard);
                if (callback != null)
                    callback(leaderboard.scores);
                return;
            }
            Debug.LogError("Leaderboard not found");
            if (callback != null)
                callback(new Score[0]);
        }

        public void LoadScores(ILeaderboardQuery board, Action<bool> callback)
        {
            if (!VerifyUser())
                return;
            LeaderboardQuery target = (LeaderboardQuery)board;
            foreach (LeaderboardQuery leaderboard in m_Leaderboards)
            {
                if (leaderboard.id != target.id)
                    continue;
                target.SetTitle(leaderboard.title);
                target.SetScores(leaderboard.scores);
                target.SetMaxRange((uint)leaderboard.scores.Length);
            }
            SortScores(target);
            SetLocalPlayerScore(target);
            if (callback != null)
                callback(true);
        }

        public bool GetLoading(ILeaderboardQuery board)
        {
            if (!VerifyUser())
                return false;
            return ((LeaderboardQuery)board).loadingState;
        }

        public void ShowAchievementsUI()
        {
            Debug.Log("ShowAchievementsUI not implemented");
        }

        public void ShowLeaderboardUI()
        {
            Debug.Log("ShowLeaderboardUI not implemented");
        }

        public ILeaderboardQuery CreateLeaderboard()
        {
            return new LeaderboardQuery();
        }

        public IAchievement CreateAchievement()
        {
            return new AchievementProgress();
        }

        bool VerifyUser()
        {
            if (localUser.authenticated)
                return true;
            Debug.LogError(kNotAuthenticated);
            return false;
        }

        // Ranks by value, highest first; the leaderboard's own array keeps its order.
        static void SortScores(LeaderboardQuery board)
        {
            if (s_ScoreComparison == null)
                s_ScoreComparison = (a, b) => b.value.CompareTo(a.value);
            List<IScore> sorted = new List<IScore>(board.scores);
            sorted.Sort(s_ScoreComparison);
            for (int i = 0; i < sorted.Count; ++i)
                ((Score)sorted[i]).SetRank(i + 1);
        }

        void SetLocalPlayerScore(LeaderboardQuery board)
        {
            foreach (IScore score in board.scores)
            {
                if (score.userID == localUser.id)
                {
                    board.SetLocalUserScore(score);
                    return;
                }
            }
        }

        // Grey where x AND y is 0, white elsewhere.
        static Texture2D CreateDummyTexture(int width, int height)
        {
            Texture2D texture = new Texture2D(width, height, TextureFormat.ARGB32, false);
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                    texture.SetPixel(x, y, (x & y) == 0 ? Color.grey : Color.white);
            }
            texture.Apply();
            return texture;
        }

        // A fresh copy each time, so authenticating again does not repeat the samples.
        void PopulateStaticData()
        {
            m_Friends.Clear();
            m_Users.Clear();
            m_AchievementDescriptions.Clear();
            m_Achievements.Clear();
            m_Leaderboards.Clear();

            m_Friends.Add(new PlayerProfile("Fred", "1001", true, PlayerState.Online, m_DefaultTexture));
            m_Friends.Add(new PlayerProfile("Julia", "1002", true, PlayerState.Online, m_DefaultTexture));
            m_Friends.Add(new PlayerProfile("Jeff", "1003", true, PlayerState.Online, m_DefaultTexture));
            m_Users.Add(new PlayerProfile("Sam", "1004", false, PlayerState.Offline, m_DefaultTexture));
            m_Users.Add(new PlayerProfile("Max", "1005", false, PlayerState.Offline, m_DefaultTexture));

            m_AchievementDescriptions.Add(new AchievementInfo("Achievement01", "First achievement", m_DefaultTexture,
                                                              "Received first achievement", "Get first achievement", false, 10));
            m_AchievementDescriptions.Add(new AchievementInfo("Achievement02", "Second achievement", m_DefaultTexture,
                                                              "Received second achievement", "Get second achievement", false, 20));
            m_AchievementDescriptions.Add(new AchievementInfo("Achievement03", "Third achievement", m_DefaultTexture,
                                                              "Received third achievement", "Get third achievement", false, 15));

            LeaderboardQuery board = new LeaderboardQuery();
            board.SetTitle("High Scores");
            board.id = kSampleLeaderboardID;
            long[] values = { 300, 255, 55, 10 };
            string[] owners = { m_Friends[0].id, m_Friends[1].id, m_Friends[2].id, m_Users[0].id };
            IScore[] scores = new IScore[values.Length];
            for (int i = 0; i < values.Length; ++i)
                scores[i] = new Score(kSampleLeaderboardID, values[i], owners[i], DateTime.Now.AddDays(-(i + 1)),
                                      values[i] + kScoreSuffix, 0);
            board.SetScores(scores);
            m_Leaderboards.Add(board);
        }
    }
}
