using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // The text components drawing with each font, told when the font's glyph
    // texture is rebuilt. Lists are kept for the whole run, also when empty.
    public static class FontTextureTracker
    {
        static Dictionary<Font, List<Text>> trackedTexts = new Dictionary<Font, List<Text>>();

        public static void TrackText(Text t)
        {
            Font font = t.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!trackedTexts.TryGetValue(font, out texts))
            {
                texts = new List<Text>();
                trackedTexts.Add(font, texts);
                Font.textureRebuilt += RebuildForFont;
            }
            for (int i = 0; i < texts.Count; ++i)
            {
                if (texts[i] == t)
                    return;
            }
            texts.Add(t);
        }

        public static void UntrackText(Text t)
        {
            Font font = t.font;
            if (font == null)
                return;
            List<Text> texts;
            if (!trackedTexts.TryGetValue(font, out texts))
                return;
            texts.Remove(t);
        }

        public static void RebuildForFont(Font f)
        {
            List<Text> texts;
            if (f == null || !trackedTexts.TryGetValue(f, out texts))
                return;
            // A destroyed text leaves the list while it is told: walk a copy,
            // so the texts after it are still told. Rebuilds of a font are rare.
            Text[] told = texts.ToArray();
            for (int i = 0; i < told.Length; ++i)
                told[i].OnFontTextureRebuilt();
        }
    }
}
