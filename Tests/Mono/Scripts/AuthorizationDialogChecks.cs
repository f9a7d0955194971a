using System;
using System.Globalization;
using System.Reflection;
using OrvixEngine;

namespace TestScripts
{
    // The authorization dialog's parts that work without drawing.
    public static class AuthorizationDialogChecks
    {
        const BindingFlags kMembers = BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        static object Member(Type type, object target, string name)
        {
            FieldInfo field = type.GetField(name, kMembers);
            if (field != null)
                return field.GetValue(target);
            return type.GetProperty(name, kMembers).GetValue(target, null);
        }

        static string Show(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        // The dialog's window rectangle: "x,y,width,height".
        public static string Window(object dialog)
        {
            Rect r = (Rect)Member(typeof(UserAuthorizationDialog), dialog, "windowRect");
            return Show(r.x) + "," + Show(r.y) + "," + Show(r.width) + "," + Show(r.height);
        }

        // Answers the pending request with a button; returns the request mode afterwards.
        static string Answer(int button)
        {
            Type answers = typeof(UserAuthorizationDialog).GetNestedType("Answer", BindingFlags.NonPublic);
            typeof(UserAuthorizationDialog).GetMethod("Reply", kMembers).Invoke(null, new object[] { Enum.ToObject(answers, button) });
            return ((int)Application.GetUserAuthorizationRequestMode()).ToString();
        }

        public static string Deny() { return Answer(0); }
        public static string AllowAndRemember() { return Answer(1); }
        public static string Allow() { return Answer(2); }

        public static string Questions()
        {
            Expect check = new Expect();
            MethodInfo question = typeof(UserAuthorizationDialog).GetMethod("QuestionFor", kMembers);
            string[] texts = new string[5];
            for (int mode = 0; mode < texts.Length; ++mode)
                texts[mode] = (string)question.Invoke(null, new object[] { mode });
            check.True("camera, microphone and both have questions", texts[1] != null && texts[2] != null && texts[3] != null);
            check.True("three different questions", texts[1] != texts[2] && texts[2] != texts[3] && texts[1] != texts[3]);
            check.True("no question for other modes", texts[0] == null && texts[4] == null);
            return check.Report();
        }

        static void Offsets(Expect check, string what, RectOffset offset, int left, int right, int top, int bottom)
        {
            check.Equal(what, left + "," + right + "," + top + "," + bottom,
                        offset.left + "," + offset.right + "," + offset.top + "," + offset.bottom);
        }

        // The instance ID of the GUI skin the dialog draws with.
        public static string SkinObject(object dialog)
        {
            object skin = Member(typeof(UserAuthorizationDialog), dialog, "skin");
            return ((GUISkin)Member(skin.GetType(), skin, "guiSkin")).GetInstanceID().ToString();
        }

        public static string Skin(object dialog)
        {
            Expect check = new Expect();
            object skin = Member(typeof(UserAuthorizationDialog), dialog, "skin");
            check.True("one skin per dialog", skin != null && ReferenceEquals(skin, Member(typeof(UserAuthorizationDialog), dialog, "skin")));
            Type type = skin.GetType();
            GUIStyle box = (GUIStyle)Member(type, skin, "box");
            GUIStyle button = (GUIStyle)Member(type, skin, "button");
            GUIStyle label = (GUIStyle)Member(type, skin, "label");
            GUIStyle window = (GUIStyle)Member(type, skin, "window");
            Color grey = new Color(0.9f, 0.9f, 0.9f, 1f);
            Color white = new Color(1f, 1f, 1f, 1f);

            Offsets(check, "box border", box.border, 6, 6, 6, 6);
            Offsets(check, "box padding", box.padding, 6, 6, 4, 4);
            Offsets(check, "box margin", box.margin, 4, 4, 4, 4);
            check.True("box text grey", box.normal.textColor == grey);

            Offsets(check, "button border", button.border, 6, 6, 6, 6);
            Offsets(check, "button padding", button.padding, 8, 8, 4, 4);
            Offsets(check, "button margin", button.margin, 4, 4, 4, 4);
            check.True("button texts grey, white when hovered",
                       button.normal.textColor == grey && button.hover.textColor == white && button.active.textColor == grey);

            Offsets(check, "label padding", label.padding, 6, 6, 4, 4);
            Offsets(check, "label margin", label.margin, 4, 4, 4, 4);
            check.Equal("label alignment", TextAnchor.UpperLeft, label.alignment);

            Offsets(check, "window border", window.border, 8, 8, 18, 8);
            Offsets(check, "window padding", window.padding, 8, 8, 20, 5);
            check.Equal("window alignment", TextAnchor.UpperCenter, window.alignment);
            check.True("window text white", window.normal.textColor == white);
            check.True("window content offset", window.contentOffset == new Vector2(0f, -18f));
            check.True("no pictures without textures", box.normal.background == null && window.normal.background == null);
            GUISkin guiSkin = (GUISkin)Member(type, skin, "guiSkin");
            check.True("the GUI skin holds the four styles",
                       ReferenceEquals(guiSkin.boxStyle, box) && ReferenceEquals(guiSkin.buttonStyle, button) &&
                       ReferenceEquals(guiSkin.labelStyle, label) && ReferenceEquals(guiSkin.windowStyle, window));
            return check.Report();
        }
    }
}
