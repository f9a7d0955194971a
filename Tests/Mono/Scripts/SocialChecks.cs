using System;
using System.Collections.Generic;
using System.Reflection;
using OrvixEngine;
using OrvixEngine.SocialPlatforms;
using OrvixEngine.SocialPlatforms.GameCenter;
using OrvixEngine.SocialPlatforms.Impl;

namespace TestScripts
{
    // The social platform classes and the game-service platform's answers; each
    // group returns its failed expectations. The End-to-end groups start
    // requests (Start*) and read what reached the callbacks (Results).
    public static class SocialChecks
    {
        // --- Helpers ---------------------------------------------------------------------------
        static readonly Type s_Platform = typeof(GameCenterPlatform);

        static object Answer(string method, params object[] arguments)
        {
            MethodInfo info = s_Platform.GetMethod(method, BindingFlags.Static | BindingFlags.NonPublic);
            if (info == null)
                throw new MissingMethodException("GameCenterPlatform." + method);
            return info.Invoke(null, arguments);
        }

        static T Field<T>(string name)
        {
            return (T)s_Platform.GetField(name, BindingFlags.Static | BindingFlags.NonPublic).GetValue(null);
        }

        static void SetField(string name, object value)
        {
            s_Platform.GetField(name, BindingFlags.Static | BindingFlags.NonPublic).SetValue(null, value);
        }

        // The messages logged while `action` runs.
        static List<string> Logged(Action action)
        {
            List<string> messages = new List<string>();
            OrvixEngine.LogCallback handler = (message, stack, type) => messages.Add(message);
            Application.onLogMessage += handler;
            try
            {
                action();
            }
            finally
            {
                Application.onLogMessage -= handler;
            }
            return messages;
        }

        static void Check(List<string> failures, bool condition, string what)
        {
            if (!condition)
                failures.Add(what);
        }

        static string Report(List<string> failures)
        {
            return string.Join("\n", failures.ToArray());
        }

        // --- Records -------------------------------------------------------------------------
        public static string Records()
        {
            List<string> failures = new List<string>();
            long[] expected = { 2147483648L, 4294967296L, 4294967295L, -1L };
            int[,] halves = { { unchecked((int)0x80000000), 0 }, { 0, 1 }, { -1, 0 }, { -1, -1 } };
            for (int i = 0; i < expected.Length; ++i)
            {
                GcScoreData score = new GcScoreData { category = "wins", valueLow = halves[i, 0], valueHigh = halves[i, 1],
                                                      date = 86400, playerID = "G:1", formattedValue = "x", rank = 4 };
                Score made = score.CreateScore();
                Check(failures, made.value == expected[i], "score halves " + i + " gave " + made.value);
                Check(failures, made.date == new DateTime(1970, 1, 2), "score date " + made.date);
                Check(failures, made.rank == 4 && made.userID == "G:1" && made.leaderboardID == "wins" && made.formattedValue == "x",
                      "score fields " + made);
            }
            GcAchievementData achievement = new GcAchievementData { identifier = "a", percentCompleted = 50.5, completed = 2,
                                                                    hidden = 0, lastReportedDate = 0 };
            AchievementProgress progress = achievement.CreateAchievement();
            Check(failures, progress.lastReportedDate == new DateTime(1970, 1, 1) && progress.completed && !progress.hidden &&
                            progress.percentCompleted == 50.5, "achievement " + progress);
            GcAchievementDescriptionData description = new GcAchievementDescriptionData { identifier = "d", title = "t",
                achievedDescription = "yes", unachievedDescription = "no", hidden = 3, points = 20 };
            AchievementInfo info = description.CreateDescription();
            Check(failures, info.id == "d" && info.title == "t" && info.hidden && info.points == 20 && info.image == null &&
                            info.achievedDescription == "yes" && info.unachievedDescription == "no", "description " + info);
            foreach (int flag in new int[] { 0, 1, 2, -1 })
            {
                GcUserProfileData user = new GcUserProfileData { userName = "ann", userID = "G:2", isFriend = flag };
                PlayerProfile profile = user.CreateProfile();
                Check(failures, profile.isFriend == (flag == 1), "isFriend " + flag + " gave " + profile.isFriend);
                Check(failures, profile.state == PlayerState.Offline, "profile state " + profile.state);
            }
            GcUserProfileData stored = new GcUserProfileData { userName = "bob", userID = "G:3", isFriend = 1 };
            PlayerProfile[] profiles = new PlayerProfile[2];
            foreach (int index in new int[] { -1, 2 })
            {
                List<string> logged = Logged(() => stored.StoreInArray(ref profiles, index));
                Check(failures, logged.Count == 1, "StoreInArray(" + index + ") logged " + logged.Count);
                Check(failures, profiles[0] == null && profiles[1] == null, "StoreInArray(" + index + ") stored");
            }
            stored.StoreInArray(ref profiles, 1);
            Check(failures, profiles[1] != null && profiles[1].userName == "bob" && profiles[0] == null, "StoreInArray(1)");
            return Report(failures);
        }

        // --- Data classes ------------------------------------------------------------------------
        public static string DataClasses()
        {
            List<string> failures = new List<string>();
            Score score = new Score("board", 12);
            Check(failures, score.rank == -1 && score.formattedValue == "" && score.value == 12, "new score " + score);
            LeaderboardQuery board = new LeaderboardQuery();
            Check(failures, board.range.from == 1 && board.range.count == 10, "leaderboard range");
            Check(failures, board.timeScope == LeaderboardTimeScope.AllTime && (int)board.timeScope == 2, "time scope");
            Check(failures, (int)board.userScope == 0 && board.scores.Length == 0 && board.maxRange == 0, "leaderboard defaults");
            Check(failures, board.localUserScore != null && board.localUserScore.value == 0, "local user score");
            AchievementProgress progress = new AchievementProgress("x", 10.0);
            Check(failures, progress.lastReportedDate == DateTime.MinValue && !progress.completed && !progress.hidden,
                  "achievement defaults");
            PlayerProfile profile = new PlayerProfile("n", "i", true);
            Check(failures, profile.state == PlayerState.Offline && profile.isFriend, "profile (name, id, friend)");
            LocalPlayer local = new LocalPlayer();
            Check(failures, local.friends != null && local.friends.Length == 0 && !local.authenticated && !local.underage,
                  "local player defaults");
            Check(failures, local.id == new PlayerProfile().id, "local player identifier is the placeholder");

            IPlatformService first = ActiveSocialPlatform.Instance;
            Check(failures, first is GameCenterPlatform, "active platform " + first);
            Check(failures, object.ReferenceEquals(first, ActiveSocialPlatform.Instance), "active platform changes");
            Check(failures, object.ReferenceEquals(first, SocialService.Active), "SocialService.Active");
            ActiveSocialPlatform.Instance = null;
            IPlatformService second = ActiveSocialPlatform.Instance;
            Check(failures, second != null && !object.ReferenceEquals(first, second), "null did not make a new platform");
            return Report(failures);
        }

        // --- Answers of the glue, called by hand ------------------------------------------------------
        public static string Answers()
        {
            List<string> failures = new List<string>();
            Answer("ClearFriends", 3);
            PlayerProfile[] three = Field<PlayerProfile[]>("s_friends");
            Answer("ClearFriends", 3);
            Check(failures, object.ReferenceEquals(three, Field<PlayerProfile[]>("s_friends")), "ClearFriends(3) twice made a new array");
            List<string> logged = Logged(() => Answer("ClearFriends", 70000));
            Check(failures, object.ReferenceEquals(three, Field<PlayerProfile[]>("s_friends")) && logged.Count == 1,
                  "a count above 65536 was not refused");
            Answer("ClearFriends", -1);
            Check(failures, Field<PlayerProfile[]>("s_friends").Length == 0, "a count below 0 did not give an empty array");
            Answer("ClearFriends", 2);
            Check(failures, Field<PlayerProfile[]>("s_friends").Length == 2, "ClearFriends(2)");
            logged = Logged(() => Answer("SetFriendImage", null, 5));
            Check(failures, logged.Count == 2, "an image index outside the array logged " + logged.Count);
            logged = Logged(() => Answer("SetFriendImage", null, 1));
            Check(failures, logged.Count == 1, "an image for an empty slot logged " + logged.Count);
            logged = Logged(() => Answer("SetUserImage", null, 0));
            Check(failures, logged.Count == 2, "a user image without users logged " + logged.Count);

            Answer("ClearAchievementDescriptions", 1);
            GcAchievementDescriptionData description = new GcAchievementDescriptionData { identifier = "d" };
            logged = Logged(() => Answer("SetAchievementDescription", description, 1));
            Check(failures, logged.Count == 1, "a description index outside the cache logged " + logged.Count);
            logged = Logged(() => Answer("SetAchievementDescriptionImage", null, 0));
            Check(failures, logged.Count == 1, "an image for an empty description slot logged " + logged.Count);
            Answer("SetAchievementDescription", description, 0);
            Check(failures, Field<AchievementInfo[]>("s_adCache")[0].id == "d", "description stored");

            SetField("s_AchievementDescriptionLoaderCallback", null);
            Answer("ClearAchievementDescriptions", 0);
            logged = Logged(() => Answer("TriggerAchievementDescriptionCallback"));
            Check(failures, logged.Count == 0, "the description answer without a callback logged");

            bool? reported = null;
            GameCenterPlatform platform = new GameCenterPlatform();
            if (!platform.localUser.authenticated)
            {
                platform.ReportScore(5, "wins", ok => reported = ok);
                Check(failures, reported == false, "unauthenticated ReportScore answered " + reported);
                int loaded = -1;
                platform.LoadAchievements(list => loaded = list.Length);
                Check(failures, loaded == 0, "unauthenticated LoadAchievements gave " + loaded);
            }
            return Report(failures);
        }

        // --- End to end: requests and what reached their callbacks -------------------------------------
        static List<string> s_Results = new List<string>();
        static LeaderboardQuery s_Board;

        static void Record(string text)
        {
            s_Results.Add(text);
        }

        public static string Results()
        {
            string text = string.Join(" ", s_Results.ToArray());
            s_Results.Clear();
            return text;
        }

        public static string StartAuthenticate()
        {
            SocialService.localUser.Authenticate(ok => Record("auth:" + ok + ":" + SocialService.localUser.userName + ":" +
                                                              SocialService.localUser.id));
            return "";
        }

        public static string StartFriends()
        {
            SocialService.localUser.LoadFriends(ok => {
                string names = "";
                foreach (IUserProfile friend in SocialService.localUser.friends)
                    names += friend.userName + "/" + friend.isFriend + ";";
                Record("friends:" + ok + ":" + names);
            });
            return "";
        }

        public static string StartUsers()
        {
            SocialService.LoadUsers(new string[] { "G:3", "G:2" }, users => {
                string names = "";
                foreach (IUserProfile user in users)
                    names += user.userName + ";";
                Record("users:" + names);
            });
            return "";
        }

        public static string StartAchievements()
        {
            SocialService.LoadAchievements(list => Record("first:" + list.Length));
            SocialService.LoadAchievements(list => {
                string text = "";
                foreach (IAchievement a in list)
                    text += a.id + "=" + a.percentCompleted + "/" + a.completed + ";";
                Record("second:" + text);
            });
            return "";
        }

        public static string StartDescriptions()
        {
            SocialService.LoadAchievementDescriptions(list => {
                string text = "";
                foreach (IAchievementDescription d in list)
                    text += d.id + "/" + d.title + "/" + d.points + ";";
                Record("descriptions:" + text);
            });
            return "";
        }

        // Each request with a null callback, before authenticating: it is
        // answered nowhere, and raises nothing.
        public static string NullCallbacks()
        {
            List<string> failures = new List<string>();
            Dictionary<string, Action> requests = new Dictionary<string, Action> {
                { "users", () => SocialService.LoadUsers(new string[] { "G:1" }, null) },
                { "progress", () => SocialService.ReportProgress("sixty", double.NaN, null) },
                { "descriptions", () => SocialService.LoadAchievementDescriptions(null) },
                { "achievements", () => SocialService.LoadAchievements(null) },
                { "score", () => SocialService.ReportScore(1L, "wins", null) },
                { "scores", () => SocialService.LoadScores("wins", null) },
                { "board", () => SocialService.CreateLeaderboard().LoadScores(null) },
            };
            foreach (KeyValuePair<string, Action> request in requests)
            {
                try
                {
                    request.Value();
                }
                catch (Exception e)
                {
                    failures.Add(request.Key + " raised " + e.GetType().Name);
                }
            }
            return Report(failures);
        }

        public static string StartReports()
        {
            SocialService.ReportProgress("sixty", 80.0, ok => Record("progress:" + ok));
            SocialService.ReportScore(5000000000L, "wins", ok => Record("score:" + ok));
            return "";
        }

        public static string StartScores()
        {
            SocialService.LoadScores("wins", list => {
                string text = "";
                foreach (IScore s in list)
                    text += s.userID + "=" + s.value + ";";
                Record("scores:" + text);
            });
            return "";
        }

        public static string StartLeaderboard()
        {
            s_Board = (LeaderboardQuery)SocialService.CreateLeaderboard();
            s_Board.id = "wins";
            s_Board.LoadScores(ok => {
                string text = "";
                foreach (IScore s in s_Board.scores)
                    text += s.userID + "=" + s.value + "#" + s.rank + ";";
                Record("board:" + ok + ":" + s_Board.title + ":" + s_Board.maxRange + ":" + s_Board.localUserScore.userID +
                       ":" + text + ":" + s_Board.isLoading);
            });
            return s_Board.isLoading ? "loading" : "idle";
        }
    }
}
