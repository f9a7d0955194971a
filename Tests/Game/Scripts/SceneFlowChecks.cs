using OrvixEngine;
using TestScripts;

namespace GameChecks
{
    public static class SceneFlowChecks
    {
        public static string OnIntro()
        {
            var expect = new Expect();
            expect.Equal("the intro is the first level", 0, Application.loadedLevel);
            expect.True("its loader is there", Object.FindObjectOfType(typeof(IntroLoader)) != null);
            return expect.Report();
        }

        // Starting a campaign readies the card manager for its first hand.
        public static string CampaignStart()
        {
            var expect = new Expect();
            CardManager cards = new GameObject("cards").AddComponent<CardManager>();
            new GameObject("menu").AddComponent<SceneLoader>().StartCampaign(1);
            expect.Equal("card manager waits for the first hand", 2, cards.readyState);
            return expect.Report();
        }

        public static string OnTitle()
        {
            var expect = new Expect();
            expect.Equal("the title is loaded", 1, Application.loadedLevel);
            expect.True("not before a second of game time", Time.timeSinceLevelLoad < Time.time && Time.time >= 1.0f);
            return expect.Report();
        }
    }
}
