using System;

namespace OrvixEngine
{
    // Text entry: on this platform the user types on the on-screen keyboard.
    // A touch on an entry opens the keyboard with the entry's text, and the
    // entry reads the keyboard's text back on every repaint until the
    // keyboard reports done. Each entry keeps a TextEditor as its state.
    public partial class GUI
    {
        // The entry that last opened the keyboard; -1 for none.
        internal static int hotTextFieldID = -1;

        public static string EditLine(Rect position, string text)
        {
            return EditTextOf(position, text, false, -1, s_Skin.textFieldStyle);
        }

        public static string EditLine(Rect position, string text, int maxLength)
        {
            return EditTextOf(position, text, false, maxLength, s_Skin.textFieldStyle);
        }

        public static string EditLine(Rect position, string text, GUIStyle style)
        {
            return EditTextOf(position, text, false, -1, style);
        }

        // The one single-line form that edits in multi-line mode.
        public static string EditLine(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditTextOf(position, text, true, maxLength, style);
        }

        public static string EditBlock(Rect position, string text)
        {
            return EditTextOf(position, text, true, -1, s_Skin.textAreaStyle);
        }

        public static string EditBlock(Rect position, string text, int maxLength)
        {
            return EditTextOf(position, text, true, maxLength, s_Skin.textAreaStyle);
        }

        public static string EditBlock(Rect position, string text, GUIStyle style)
        {
            return EditTextOf(position, text, true, -1, style);
        }

        // The one multi-line form that edits in single-line mode.
        public static string EditBlock(Rect position, string text, int maxLength, GUIStyle style)
        {
            return EditTextOf(position, text, false, maxLength, style);
        }

        public static string EditContent(Rect position, GUIContent content, int maxLength, GUIStyle style)
        {
            GUIContent temp = GUIContent.TempTextImage(content.text, content.image);
            DoEditText(position, GUIUtility.GetControlID(0, FocusType.Keyboard, position), temp, false, maxLength, style,
                       null, '\0');
            return temp.text;
        }

        static string EditTextOf(Rect position, string text, bool multiline, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.TempText(text);
            DoEditText(position, GUIUtility.GetControlID(0, FocusType.Keyboard, position), content, multiline, maxLength,
                       style, null, '\0');
            return content.text;
        }

        public static string EditSecret(Rect position, string text, char maskChar)
        {
            return EditSecret(position, text, maskChar, -1, s_Skin.textFieldStyle);
        }

        public static string EditSecret(Rect position, string text, char maskChar, int maxLength)
        {
            return EditSecret(position, text, maskChar, maxLength, s_Skin.textFieldStyle);
        }

        public static string EditSecret(Rect position, string text, char maskChar, GUIStyle style)
        {
            return EditSecret(position, text, maskChar, -1, style);
        }

        public static string EditSecret(Rect position, string text, char maskChar, int maxLength, GUIStyle style)
        {
            GUIContent content = GUIContent.TempText(MaskSecret(text, maskChar));
            bool wasChanged = changed;
            changed = false;
            DoEditText(position, GUIUtility.GetControlID(FocusType.Keyboard), content, false, maxLength, style, text,
                       maskChar);
            string result = changed ? content.text : text;
            changed = changed || wasChanged;
            return result;
        }

        // One mask character per character of the text, where the text shows
        // (repaint) or is handed to the keyboard (mouse down).
        public static string MaskSecret(string text, char maskChar)
        {
            EventType type = Event.current.type;
            if (type == EventType.Repaint || type == EventType.MouseDown)
                return new string(maskChar, text.Length);
            return text;
        }

        static void CutToMaxLength(GUIContent content, int maxLength)
        {
            if (maxLength >= 0 && content.text.Length > maxLength)
                content.text = content.text.Substring(0, maxLength);
        }

        internal static void DoEditText(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                        GUIStyle style, string secureText, char maskChar)
        {
            CutToMaxLength(content, maxLength);
            GUIUtility.RequireGUIPass();
            TextEditor editor = (TextEditor)GUIUtility.ObtainStateObject(typeof(TextEditor), id);
            editor.content.text = content.text;
            editor.SaveBackup();
            editor.position = position;
            editor.style = style;
            editor.multiline = multiline;
            editor.controlID = id;
            editor.SyncFocusAndClamp();
            if (GUIUtility.keyboardControl == id && Event.current.type != EventType.Layout)
                editor.UpdateScrollOffsetIfNeeded();
            DoEditTextTouch(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
        }

        internal static void DoEditTextTouch(Rect position, int id, GUIContent content, bool multiline, int maxLength,
                                             GUIStyle style, string secureText, char maskChar, TextEditor editor)
        {
            Event e = Event.current;
            switch (e.GetTypeForControl(id))
            {
                case EventType.MouseDown:
                    if (!position.Contains(e.mousePosition))
                        break;
                    GUIUtility.hotControl = id;
                    if (hotTextFieldID != -1 && hotTextFieldID != id)
                    {
                        TextEditor previous =
                            (TextEditor)GUIUtility.ObtainStateObject(typeof(TextEditor), hotTextFieldID);
                        previous.onScreenKeyboard = null;
                    }
                    hotTextFieldID = id;
                    if (GUIUtility.keyboardControl != id)
                        GUIUtility.keyboardControl = id;
                    editor.onScreenKeyboard = TouchScreenKeyboard.Open(secureText != null ? secureText : content.text,
                                                                        TouchScreenKeyboardType.Default, true, multiline,
                                                                        secureText != null);
                    e.Use();
                    break;
                case EventType.MouseUp:
                    // The touch took the mouse: give it back, or no other
                    // control could take it until something cleared it.
                    if (GUIUtility.hotControl == id)
                    {
                        GUIUtility.hotControl = 0;
                        e.Use();
                    }
                    break;
                case EventType.Repaint:
                    if (editor.onScreenKeyboard != null)
                    {
                        content.text = editor.onScreenKeyboard.text;
                        CutToMaxLength(content, maxLength);
                        if (editor.onScreenKeyboard.done)
                        {
                            editor.onScreenKeyboard = null;
                            changed = true;
                        }
                    }
                    string kept = content.text;
                    if (secureText != null)
                        content.text = MaskSecret(kept, maskChar);
                    style.Draw(position, content, id, false);
                    content.text = kept;
                    break;
            }
        }
    }
}
