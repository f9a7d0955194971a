using System;
using System.Runtime.CompilerServices;
using OrvixEngine.SocialPlatforms.Impl;

namespace OrvixEngine.SocialPlatforms.GameCenter
{
    // One leaderboard load: owns the native request (a handle of the game-service
    // glue) and writes what it answers into the script's leaderboard.
    public class GcLeaderboard
    {
        // Written and read by the native glue only.
#pragma warning disable 169
        IntPtr m_InternalLeaderboard;
#pragma warning restore 169
        LeaderboardQuery m_GenericLeaderboard;

        internal GcLeaderboard(LeaderboardQuery board)
        {
            m_GenericLeaderboard = board;
        }

        // The compiler runs the base finalizer after this, also when Dispose raises.
        ~GcLeaderboard()
        {
            Dispose();
        }

        internal bool Contains(LeaderboardQuery board)
        {
            return object.ReferenceEquals(m_GenericLeaderboard, board);
        }

        internal void SetScores(GcScoreData[] scoreDatas)
        {
            if (m_GenericLeaderboard == null)
                return;
            Score[] scores = new Score[scoreDatas.Length];
            for (int i = 0; i < scoreDatas.Length; ++i)
                scores[i] = scoreDatas[i].CreateScore();
            m_GenericLeaderboard.SetScores(scores);
        }

        internal void SetLocalScore(GcScoreData scoreData)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetLocalUserScore(scoreData.CreateScore());
        }

        internal void SetMaxRange(uint maxRange)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetMaxRange(maxRange);
        }

        internal void SetTitle(string title)
        {
            if (m_GenericLeaderboard != null)
                m_GenericLeaderboard.SetTitle(title);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScores(string category, int from, int count, int playerScope, int timeScope);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Internal_LoadScoresWithUsers(string category, int timeScope, string[] userIDs);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool Loading();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void Dispose();
    }
}
