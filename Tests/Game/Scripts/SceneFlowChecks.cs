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

        public static string OnTitle()
        {
            var expect = new Expect();
            expect.Equal("the title is loaded", 1, Application.loadedLevel);
            expect.True("not before a second of game time", Time.timeSinceLevelLoad < Time.time && Time.time >= 1.0f);
            return expect.Report();
        }
    }
}
