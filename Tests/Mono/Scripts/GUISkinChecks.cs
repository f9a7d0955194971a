using System;
using System.Collections;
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
    }
}
