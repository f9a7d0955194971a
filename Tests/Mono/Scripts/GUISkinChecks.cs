using System;
using System.Collections;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    public static class GUISkinChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        public static string Lookups()
        {
            string failures = "";
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            failures += Expect(skin.customStyles != null && skin.customStyles.Length == 1 && skin.customStyles[0] == null, "one empty custom slot");
            int count = 0;
            foreach (object style in skin)
                ++count;
            failures += Expect(count == 20, "entries " + count);
            failures += Expect(skin.FindStyleByName("BUTTON") == skin.buttonStyle && skin.buttonStyle != null, "case");
            GUIStyle renamed = new GUIStyle();
            renamed.name = "whatever";
            skin.toggleStyle = renamed;
            failures += Expect(renamed.name == "toggle" && skin.FindStyleByName("Toggle") == renamed, "slot name");
            GUIStyle custom = new GUIStyle();
            custom.name = "buttonLeft";
            skin.customStyles = new GUIStyle[] { custom, null };
            failures += Expect(skin.FindStyleByName("BUTTONLEFT") == custom, "custom style");
            failures += Expect(skin.FindStyleByName("missing") == null, "find a missing name");
            GUIStyle error = skin.GetStyleByName("missing");
            failures += Expect(error == GUISkin.errorStyle && error.normal.textColor == Color.red && error.stretchHeight, "error style");
            return failures;
        }

        // Styles named by a string come from the current skin while it lives.
        public static string NamedStyles()
        {
            string failures = "";
            object before = CurrentSkin.GetValue(null);
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.MakeActive();
            GUIStyle button = "button";
            failures += Expect(button == skin.buttonStyle && button != null, "the current skin's button style");
            GUIStyle unknown = "missing";
            failures += Expect(unknown == GUISkin.errorStyle, "an unknown name gives the error style");
            CurrentSkin.SetValue(null, null);
            GUIStyle noSkin = "button";
            failures += Expect(noSkin == GUISkin.errorStyle, "no current skin gives the error style");
            skin.MakeActive();
            OrvixEngine.Object.DestroyImmediate(skin);
            GUIStyle destroyed = "button";
            failures += Expect(destroyed == GUISkin.errorStyle, "a destroyed current skin gives the error style");
            CurrentSkin.SetValue(null, before);
            return failures;
        }

        public static string Settings()
        {
            string failures = "";
            GUISettings settings = ScriptableObject.CreateInstance<GUISkin>().settings;
            failures += Expect(settings.cursorFlashSpeed == 2.0f, "default " + settings.cursorFlashSpeed);
            settings.cursorFlashSpeed = float.NaN;
            failures += Expect(settings.cursorFlashSpeed == 2.0f, "NaN " + settings.cursorFlashSpeed);
            settings.cursorFlashSpeed = 0;
            failures += Expect(settings.cursorFlashSpeed == 0, "zero");
            failures += Expect(settings.selectionColor == new Color(0.5f, 0.5f, 1, 1) && settings.cursorColor == Color.white, "colours");
            return failures;
        }

        static GUISkin s_SkinBefore;
        static GUISkin s_Current;

        static readonly FieldInfo CurrentSkin =
            typeof(GUISkin).GetField("currentSkin", BindingFlags.NonPublic | BindingFlags.Static);

        static string IdOf(Font font)
        {
            return font.GetInstanceID().ToString();
        }

        // Makes a skin with a font of its own current; answers the font's ID.
        public static string MakeASkinWithAFontCurrent()
        {
            s_SkinBefore = (GUISkin)CurrentSkin.GetValue(null);
            s_Current = ScriptableObject.CreateInstance<GUISkin>();
            s_Current.font = new Font();
            s_Current.MakeActive();
            return IdOf(s_Current.font);
        }

        public static string ChangeTheCurrentSkinsFont()
        {
            s_Current.font = new Font();
            return IdOf(s_Current.font);
        }

        public static string ChangeAnotherSkinsFont()
        {
            GUISkin other = ScriptableObject.CreateInstance<GUISkin>();
            other.font = new Font();
            return IdOf(other.font);
        }

        public static string RestoreTheSkin()
        {
            CurrentSkin.SetValue(null, s_SkinBefore);
            typeof(GUIStyle).GetMethod("SetDefaultFont", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] { s_SkinBefore != null ? s_SkinBefore.font : null });
            s_Current = null;
            return "";
        }

        // A fresh style's line height as scripts read it.
        public static string LineHeight()
        {
            return new GUIStyle().lineHeight.ToString();
        }

        public static string Measuring()
        {
            string failures = "";
            GUIStyle style = new GUIStyle();
            style.padding = new RectOffset(2, 3, 4, 5);
            Vector2 empty = style.CalcSize(GUIContent.none);
            failures += Expect(empty.x == 5 && empty.y >= 9, "empty content " + empty);
            failures += Expect(style.lineHeight == Mathf.Round(style.lineHeight) && style.lineHeight >= 0, "line height " + style.lineHeight);
            style.fixedWidth = 50;
            style.fixedHeight = 12;
            Vector2 fixedSize = style.CalcSize(new GUIContent("some text"));
            failures += Expect(fixedSize == new Vector2(50, 12), "fixed size " + fixedSize);
            failures += Expect(style.CalcHeight(new GUIContent("some text"), 10) == 12, "fixed height");
            float minWidth, maxWidth;
            style.CalcMinMaxWidth(new GUIContent("some text"), out minWidth, out maxWidth);
            failures += Expect(minWidth == 50 && maxWidth == 50, "fixed widths " + minWidth + " " + maxWidth);
            Vector2 fromNull = style.CalcSize(null);
            failures += Expect(fromNull == new Vector2(50, 12), "null content " + fromNull);
            return failures;
        }
    }
}
