using System;
using System.Collections.Generic;
using OrvixEngine.SocialPlatforms;
using OrvixEngine.SocialPlatforms.Impl;

namespace TestScripts
{
    // The in-memory social platform, made the active one for the check.
    public static class LocalSocialChecks
    {
        static string Join<T>(IEnumerable<T> items, Func<T, string> text)
        {
            List<string> parts = new List<string>();
            foreach (T item in items)
                parts.Add(text(item));
            return string.Join(",", parts.ToArray());
        }

        public static string BeforeAuthentication()
        {
            Expect check = new Expect();
            LocalSocialPlatform platform = new LocalSocialPlatform();
            ActiveSocialPlatform.Instance = platform;
            int answers = 0;
            platform.LoadFriends(platform.localUser, ok => ++answers);
            platform.LoadUsers(new string[] { "1001" }, users => ++answers);
            platform.ReportProgress("Achievement01", 10.0, ok => ++answers);
            platform.LoadAchievementDescriptions(descriptions => ++answers);
            platform.LoadAchievements(achievements => ++answers);
            platform.ReportScore(1, "Leaderboard01", ok => ++answers);
            platform.LoadScores("Leaderboard01", scores => ++answers);
            platform.LoadScores(platform.CreateLeaderboard(), ok => ++answers);
            check.Equal("no answers before authentication", 0, answers);
            check.False("not loading", platform.GetLoading(new LeaderboardQuery()));
            check.False("not authenticated", platform.localUser.authenticated);

            ILeaderboardQuery board = platform.CreateLeaderboard();
            check.True("a new leaderboard asks for (1, 10), all time, global",
                       board.range.from == 1 && board.range.count == 10 && board.timeScope == LeaderboardTimeScope.AllTime &&
                           board.userScope == LeaderboardUserScope.Global);
            check.True("a new achievement", platform.CreateAchievement() is AchievementProgress);
            ActiveSocialPlatform.Instance = null;
            return check.Report();
        }

        public static string SampleData()
        {
            Expect check = new Expect();
            LocalSocialPlatform platform = new LocalSocialPlatform();
            ActiveSocialPlatform.Instance = platform;
            List<string> answers = new List<string>();
            SocialService.localUser.Authenticate(ok => answers.Add("auth " + ok));
            ILocalPlayer user = SocialService.localUser;
            check.True("the active platform's local user", ReferenceEquals(user, platform.localUser));
            check.True("authenticated as the local user",
                       user.authenticated && !user.underage && user.id == "1000" && user.userName == "LocalUser");
            user.LoadFriends(ok => answers.Add("friends " + ok));
            check.Equal("three friends, online", "1001 True Online,1002 True Online,1003 True Online",
                        Join(user.friends, f => f.id + " " + f.isFriend + " " + f.state));
            // Authenticating again starts from the same samples.
            user.Authenticate(ok => answers.Add("auth " + ok));
            user.LoadFriends(ok => answers.Add("friends " + ok));
            check.Equal("still three friends", 3, user.friends.Length);

            SocialService.LoadUsers(new string[] { "1005", "1001", "nobody", "1004" },
                                    users => answers.Add("users " + Join(users, u => u.id + (u.isFriend ? "f" : "") + " " + u.state)));
            SocialService.LoadAchievementDescriptions(d => answers.Add("descriptions " + d.Length));
            check.Equal("answers", "auth True|friends True|auth True|friends True|users 1005 Offline,1001f Online,1004 Offline|descriptions 3",
                        string.Join("|", answers.ToArray()));
            ActiveSocialPlatform.Instance = null;
            return check.Report();
        }

        public static string Achievements()
        {
            Expect check = new Expect();
            LocalSocialPlatform platform = new LocalSocialPlatform();
            platform.Authenticate(platform.localUser, null);
            List<string> answers = new List<string>();
            string stored = "";
            Action load = () => platform.LoadAchievements(list => stored = Join(list, a => a.id + " " + a.percentCompleted + " " +
                                                                                           a.completed + " " + a.hidden));
            platform.ReportProgress("Achievement02", 50.0, ok => answers.Add(ok.ToString()));
            load();
            check.Equal("a new achievement for a known description", "Achievement02 50 False False", stored);
            platform.ReportProgress("Achievement02", 100.0, ok => answers.Add(ok.ToString()));
            load();
            check.Equal("completed at 100", "Achievement02 100 True False", stored);
            platform.ReportProgress("Achievement02", 20.0, ok => answers.Add(ok.ToString()));
            load();
            check.Equal("a lower report neither lowers nor repeats it", "Achievement02 100 True False", stored);
            platform.ReportProgress("Unknown", 20.0, ok => answers.Add(ok.ToString()));
            check.Equal("answers", "True,True,True,False", string.Join(",", answers.ToArray()));
            IAchievement[] list2 = null;
            platform.LoadAchievements(list => list2 = list);
            check.True("the report date is set", list2.Length == 1 && list2[0].lastReportedDate != DateTime.MinValue);
            return check.Report();
        }

        public static string Scores()
        {
            Expect check = new Expect();
            LocalSocialPlatform platform = new LocalSocialPlatform();
            platform.Authenticate(platform.localUser, null);
            string board = "Leaderboard01";
            List<string> answers = new List<string>();
            IScore[] scores = null;
            platform.LoadScores(board, s => scores = s);
            check.Equal("sample scores ranked, stored order kept", "300 1 1001,255 2 1002,55 3 1003,10 4 1004",
                        Join(scores, s => s.value + " " + s.rank + " " + s.userID));

            platform.ReportScore(500, board, ok => answers.Add(ok.ToString()));
            platform.ReportScore(7, "Nowhere", ok => answers.Add(ok.ToString()));
            platform.LoadScores(board, s => scores = s);
            check.Equal("a reported score is added and ranked first", "300 2,255 3,55 4,10 5,500 1",
                        Join(scores, s => s.value + " " + s.rank));
            check.True("the reported score's owner and text", scores[4].userID == "1000" && scores[4].formattedValue == "500 points");
            platform.LoadScores("Nowhere", s => answers.Add("empty " + s.Length));

            ILeaderboardQuery query = platform.CreateLeaderboard();
            query.id = board;
            platform.LoadScores(query, ok => answers.Add("query " + ok));
            check.True("the query gets title, scores and range",
                       query.title == "High Scores" && query.scores.Length == 5 && query.maxRange == 5);
            check.True("the local user's score", query.localUserScore.value == 500);
            check.False("not loading", platform.GetLoading(query));
            check.Equal("answers", "True,False,empty 0,query True", string.Join(",", answers.ToArray()));
            return check.Report();
        }
    }
}
