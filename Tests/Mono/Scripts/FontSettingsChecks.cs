using OrvixEngine;
using OrvixEngine.UI;

namespace TestScripts
{
    // Holds a text's font settings so the native tests can store and read them.
    public class FontSettingsHolder : MonoBehaviour
    {
        public FontSettings settings = FontSettings.defaultFontSettings;

        public void Oversize()
        {
            settings.fontSize = 500;
            settings.minFontSize = 5;
            settings.maxFontSize = 999;
            settings.lineSpacing = 1.5f;
        }

        public void Undersize()
        {
            settings.fontSize = -3;
        }

        public string Describe()
        {
            return settings.fontSize + "," + settings.minFontSize + "," + settings.maxFontSize + "," + settings.lineSpacing +
                   "," + settings.richText;
        }
    }

    // A stored image and text with values out of range, for the round trips.
    public class StoredImage : Image
    {
        public void Spoil()
        {
            fillStyle = ImageFillStyle.RadialHalf;
            fillStart = 7;
        }

        public string Describe()
        {
            return fillStyle + "," + fillStart;
        }
    }

    public class StoredText : Text
    {
        public void Spoil()
        {
            fontSize = 500;
            text = "kept";
        }

        public string Describe()
        {
            return fontSize + "," + text;
        }
    }

    public static class FontSettingsChecks
    {
        public static string Defaults()
        {
            Expect e = new Expect();
            FontSettings made = new FontSettings();
            e.Equal("constructed: size zero", 0, made.fontSize);
            e.Equal("constructed: bounds zero", 0, made.maxFontSize);
            e.False("constructed: no rich text", made.richText);
            e.Exact("constructed: no line spacing", 0f, made.lineSpacing);
            FontSettings d = FontSettings.defaultFontSettings;
            e.True("defaults: a new record each time", !ReferenceEquals(d, FontSettings.defaultFontSettings));
            e.True("defaults: no font", d.font == null);
            e.Equal("defaults: size", 14, d.fontSize);
            e.Equal("defaults: style", FontStyle.Normal, d.fontStyle);
            e.False("defaults: no resizing", d.resizeToFit);
            e.Equal("defaults: smallest", 10, d.minFontSize);
            e.Equal("defaults: largest", 40, d.maxFontSize);
            e.Equal("defaults: upper left", TextAnchor.UpperLeft, d.alignment);
            e.True("defaults: rich text", d.richText);
            e.Equal("defaults: overflow", 0, d.horizontalOverflow + d.verticalOverflow);
            e.Exact("defaults: line spacing", 1f, d.lineSpacing);
            d.fontSize = 500;
            e.Equal("a plain store is not clamped", 500, d.fontSize);
            return e.Report();
        }
    }
}
