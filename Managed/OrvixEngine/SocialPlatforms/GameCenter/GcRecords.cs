using System;
using OrvixEngine.SocialPlatforms.Impl;

// The records the game-service glue fills field by field (by name, with the
// runtime's own offsets) and hands to GameCenterPlatform and GcLeaderboard.
namespace OrvixEngine.SocialPlatforms.GameCenter
{
    internal static class GcDates
    {
        internal static DateTime FromUnixSeconds(int seconds)
        {
            return new DateTime(1970, 1, 1, 0, 0, 0, 0).AddSeconds(seconds);
        }
    }

    public struct GcUserProfileData
    {
        public string userName;
        public string userID;
        public int isFriend;
        public Texture2D image;

        public PlayerProfile CreateProfile()
        {
            return new PlayerProfile(userName, userID, isFriend == 1, PlayerState.Offline, image);
        }

        public void StoreInArray(ref PlayerProfile[] profiles, int index)
        {
            if (index < 0 || index >= profiles.Length)
            {
                Debug.Log("Invalid user profile index " + index + " for an array of " + profiles.Length);
                return;
            }
            profiles[index] = CreateProfile();
        }
    }

    public struct GcAchievementDescriptionData
    {
        public string identifier;
        public string title;
        public Texture2D image;
        public string achievedDescription;
        public string unachievedDescription;
        public int hidden;
        public int points;

        public AchievementInfo CreateDescription()
        {
            return new AchievementInfo(identifier, title, image, achievedDescription, unachievedDescription, hidden != 0, points);
        }
    }

    public struct GcAchievementData
    {
        public string identifier;
        public double percentCompleted;
        public int completed;
        public int hidden;
        public int lastReportedDate;

        public AchievementProgress CreateAchievement()
        {
            return new AchievementProgress(identifier, percentCompleted, completed != 0, hidden != 0,
                                           GcDates.FromUnixSeconds(lastReportedDate));
        }
    }

    public struct GcScoreData
    {
        public string category;
        public int valueLow;
        public int valueHigh;
        public int date;
        public string formattedValue;
        public string playerID;
        public int rank;

        public long value { get { return ((long)valueHigh << 32) + (long)(uint)valueLow; } }

        public Score CreateScore()
        {
            return new Score(category, value, playerID, GcDates.FromUnixSeconds(date), formattedValue, rank);
        }
    }
}
