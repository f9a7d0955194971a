using OrvixEngine;
using OrvixEngine.Sprites;
using TestScripts;

namespace GameChecks
{
    // The UI's own sprites as the data builder writes them.
    public static class UIArtChecks
    {
        struct Art
        {
            public string name;
            public int width, height;
            public Vector4 border;
            public bool cornersClear; // a rounded or round shape: the corner pixel is transparent
        }

        static Art Make(string name, int width, int height, float border, bool cornersClear)
        {
            return new Art { name = name, width = width, height = height, cornersClear = cornersClear,
                             border = new Vector4(border, border, border, border) };
        }

        public static string Sprites()
        {
            var expect = new Expect();
            Art slider = Make("SliderTrack", 32, 16, 8, true);
            slider.border = new Vector4(8, 7, 8, 7);
            Art[] arts = { Make("Panel", 32, 32, 10, true), Make("Button", 64, 64, 20, true),
                           Make("Toggle", 32, 32, 9, true), Make("Checkmark", 32, 32, 0, true), slider,
                           Make("SliderHandle", 32, 32, 0, true), Make("InputField", 32, 32, 8, true) };
            foreach (Art art in arts)
            {
                Sprite sprite = Resources.Load<Sprite>("ui/" + art.name.ToLowerInvariant());
                expect.True(art.name + " loads", sprite != null);
                if (sprite == null)
                    continue;
                expect.Equal(art.name + " rect", new Rect(0, 0, art.width, art.height), sprite.rect);
                expect.Exact(art.name + " border", art.border, sprite.border);
                Texture2D texture = sprite.texture;
                expect.True(art.name + " texture", texture != null);
                if (texture == null)
                    continue;
                expect.Equal(art.name + " texture width", art.width, texture.width);
                expect.Exact(art.name + " inner u", art.border.x / art.width, DataUtility.GetInnerUV(sprite).x);
                expect.Exact(art.name + " outer u", 1f, DataUtility.GetOuterUV(sprite).z);
                expect.Equal(art.name + " minimum size", new Vector2(art.border.x + art.border.z, art.border.y + art.border.w),
                             DataUtility.GetMinSize(sprite));
                if (art.cornersClear)
                    expect.Exact(art.name + " corner clear", 0f, texture.GetPixel(0, 0).a);
                if (art.name != "Checkmark")
                {
                    Color centre = texture.GetPixel(art.width / 2, art.height / 2);
                    expect.Exact(art.name + " centre opaque", 1f, centre.a);
                    expect.True(art.name + " centre light enough to tint", centre.r > 0.9f && centre.g > 0.9f);
                }
            }
            return expect.Report();
        }
    }
}
