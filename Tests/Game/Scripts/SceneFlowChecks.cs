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
            SpriteRenderer logo = (SpriteRenderer)Object.FindObjectOfType(typeof(SpriteRenderer));
            expect.True("a sprite renderer shows the logo", logo != null && logo.sprite != null && logo.sprite.name == "Logo");
            if (logo != null && logo.sprite != null)
            {
                expect.Equal("the logo's texture", 64, logo.sprite.texture.width);
                expect.True("drawn with the sprite material",
                            logo.sharedMaterial != null && logo.sharedMaterial.name == "Sprites-Default");
                expect.Exact("two units wide at 32 pixels per unit", 1f, logo.sprite.bounds.extents.x);
            }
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
            OrvixEngine.EventSystems.EventSystem ui = OrvixEngine.EventSystems.EventSystem.current;
            expect.True("the title's event system is current", ui != null);
            if (ui != null)
                expect.True("with the touch module", ui.GetComponent<OrvixEngine.EventSystems.TouchScreenInputModule>() != null);
            return expect.Report();
        }
    }
}
