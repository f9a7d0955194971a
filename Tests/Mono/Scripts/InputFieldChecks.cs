using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;
using OrvixEngine.UI;

namespace TestScripts
{
    // The editing commands of the input field, reachable from the checks.
    public class ProbeInputField : InputField
    {
        public int caret { get { return caretIndexWithComposition; } set { caretIndexWithComposition = value; } }
        public int selectEnd { get { return selectIndexWithComposition; } set { selectIndexWithComposition = value; } }
        public void Back() { Backspace(); }
        public void Delete() { ForwardDelete(); }
        public void Left(bool shift, bool word) { MoveLeft(shift, word); }
        public void Right(bool shift, bool word) { MoveRight(shift, word); }
        public void Up(bool shift) { MoveUp(shift, true); }
        public void Down(bool shift) { MoveDown(shift, true); }
        public void RunUpdate() { LateUpdate(); }
        public static bool keyboardOpen { get { return keyboard != null; } }
    }

    // A field that edits in place, as on a device without an on-screen keyboard.
    public class InPlaceInputField : ProbeInputField
    {
        protected override bool editsInPlace { get { return true; } }
        public InputField.KeyResult Key(Event e) { return HandleKeyDown(e); }
    }

    // The input field: presets, validation, text replacement, editing and
    // the on-screen keyboard hand-off. Each group returns its failed expectations.
    public static class InputFieldChecks
    {
        static ProbeInputField Field(string name)
        {
            GameObject go = new GameObject(name, typeof(RectTransform));
            return go.AddComponent<ProbeInputField>();
        }

        public static string DefaultsAndPresets()
        {
            Expect e = new Expect();
            ProbeInputField field = Field("presets");
            e.Equal("empty text", "", field.text);
            e.Equal("mask", '*', field.maskCharacter);
            e.Exact("blink", 1.7f, field.blinkRate);
            e.Exact("highlight alpha", 192f / 255f, field.highlightColor.a);

            field.contentKind = InputField.TextContentType.SecretDigits;
            e.Equal("SecretDigits: keyboard kind 4", 4, (int)field.keyboardKind);
            e.Equal("SecretDigits: masked", InputField.TextInputMode.Secret, field.entryMode);
            e.Equal("SecretDigits: one line", InputField.LineMode.OneLine, field.lineMode);
            e.Equal("SecretDigits: digits", InputField.CharacterFilter.WholeNumber, field.characterFilter);

            field.contentKind = InputField.TextContentType.Email;
            e.Equal("Email: keyboard kind 7", 7, (int)field.keyboardKind);
            field.contentKind = InputField.TextContentType.Decimal;
            e.Equal("Decimal: keyboard kind 2", 2, (int)field.keyboardKind);

            field.entryMode = InputField.TextInputMode.Plain;
            e.Equal("the same entry mode changes nothing", InputField.TextContentType.Decimal, field.contentKind);
            field.entryMode = InputField.TextInputMode.Secret;
            e.Equal("a changed entry mode falls back to user defined", InputField.TextContentType.UserDefined, field.contentKind);

            field.contentKind = InputField.TextContentType.Plain;
            field.lineMode = InputField.LineMode.WrapNewline;
            e.Equal("line mode on Plain keeps the content type", InputField.TextContentType.Plain, field.contentKind);
            e.True("multi-line", field.isMultiLine);
            field.contentKind = InputField.TextContentType.Autocorrect;
            e.Equal("Autocorrect keeps the line mode", InputField.LineMode.WrapNewline, field.lineMode);
            field.contentKind = InputField.TextContentType.PersonName;
            field.lineMode = InputField.LineMode.WrapSubmit;
            e.Equal("line mode on PersonName falls back", InputField.TextContentType.UserDefined, field.contentKind);
            OrvixEngine.Object.DestroyImmediate(field.gameObject, false);
            return e.Report();
        }

        struct Case
        {
            public InputField.CharacterFilter filter;
            public string text;
            public int pos;
            public char typed;
            public char expected;

            public Case(InputField.CharacterFilter filter, string text, int pos, char typed, char expected)
            {
                this.filter = filter;
                this.text = text;
                this.pos = pos;
                this.typed = typed;
                this.expected = expected;
            }
        }

        public static string Validation()
        {
            Expect e = new Expect();
            InputField.CharacterFilter whole = InputField.CharacterFilter.WholeNumber;
            InputField.CharacterFilter dec = InputField.CharacterFilter.Decimal;
            InputField.CharacterFilter name = InputField.CharacterFilter.PersonName;
            InputField.CharacterFilter mail = InputField.CharacterFilter.Email;
            InputField.CharacterFilter letters = InputField.CharacterFilter.LettersAndDigits;
            Case[] cases =
            {
                new Case(whole, "", 0, '7', '7'),
                new Case(whole, "", 0, '-', '-'),
                new Case(whole, "12", 2, '-', '\0'),
                new Case(whole, "-12", 0, '5', '\0'),
                new Case(whole, "12", 1, 'a', '\0'),
                new Case(whole, "12", 2, '.', '\0'),
                new Case(dec, "12", 2, '.', '.'),
                new Case(dec, "1.2", 3, '.', '\0'),
                new Case(letters, "", 0, 'Z', 'Z'),
                new Case(letters, "", 0, '_', '\0'),
                new Case(name, "Ann ", 4, 'a', 'A'),
                new Case(name, "x", 1, 'B', 'b'),
                new Case(name, "Ann ", 4, ' ', '\0'),
                new Case(name, "Ann Lee", 2, ' ', '\0'),
                new Case(name, "Bob", 0, 'x', 'x'),
                new Case(name, " Bob", 0, 'x', 'X'),
                new Case(name, "", 0, 'a', 'A'),
                new Case(name, "O'", 2, '\'', '\0'),
                new Case(name, "Ann", 3, '7', '\0'),
                new Case(mail, "a@b", 3, '@', '\0'),
                new Case(mail, "ab", 2, '@', '@'),
                new Case(mail, "a.", 2, '.', '\0'),
                new Case(mail, "ab", 2, '.', '.'),
                new Case(mail, "ab", 2, '+', '+'),
                new Case(mail, "ab", 2, ' ', '\0'),
            };
            foreach (Case c in cases)
            {
                char got = InputField.FilterCharacter(c.filter, c.text, c.pos, c.typed);
                e.Equal(c.filter + " '" + c.text + "' at " + c.pos + " typing '" + c.typed + "'", (int)c.expected, (int)got);
            }
            return e.Report();
        }

        public static string ReplacingTheText()
        {
            Expect e = new Expect();
            ProbeInputField field = Field("replaced");
            List<string> changes = new List<string>();
            field.onTextChanged.AddListener(t => changes.Add(t));
            // Caret and select end before "hello world" becomes "hi", and after.
            int[][] replacements =
            {
                new[] { 2, 11, 2, 2 },  // the select end past the end is clamped, the caret kept
                new[] { 11, 2, 2, 2 },  // a caret past the end takes both to the new length
                new[] { 11, 0, 2, 2 },  // and leaves nothing selected
                new[] { 1, 0, 1, 0 },   // a selection inside the new text stays
            };
            foreach (int[] r in replacements)
            {
                field.text = "hello world";
                field.caret = r[0];
                field.selectEnd = r[1];
                field.text = "hi";
                string what = "caret " + r[0] + ", select end " + r[1] + ": ";
                e.Equal(what + "caret", r[2], field.caret);
                e.Equal(what + "select end", r[3], field.selectEnd);
            }
            field.caret = 2;
            field.selectEnd = 2;
            field.Back();
            e.Equal("backspace after the replacement", "h", field.text);

            changes.Clear();
            field.text = "h";
            e.Equal("the same text notifies nothing", 0, changes.Count);

            field.text = "one two";
            field.caret = 7;
            field.selectEnd = 7;
            field.Back();
            e.Equal("backspace", "one tw", field.text);
            field.caret = 0;
            field.selectEnd = 0;
            changes.Clear();
            field.Back();
            e.Equal("backspace at 0 sends nothing", 0, changes.Count);
            field.caret = 6;
            field.selectEnd = 6;
            field.Delete();
            e.Equal("delete at the end sends nothing", 0, changes.Count);

            field.caret = 1;
            field.selectEnd = 1;
            field.Right(false, true);
            e.Equal("word right from inside the first word: after the space", 4, field.caret);
            field.Right(false, true);
            e.Equal("word right at the last word: the length", 6, field.caret);
            field.selectEnd = 1;
            field.caret = 1;
            field.Left(false, true);
            e.Equal("word left from 1", 0, field.caret);

            field.caret = 1;
            field.selectEnd = 4;
            field.Right(false, false);
            e.Equal("right collapses to the larger end", 4, field.caret);
            e.Equal("and goes no further", 4, field.selectEnd);
            field.caret = 1;
            field.selectEnd = 4;
            field.Left(false, false);
            e.Equal("left collapses to the smaller end", 1, field.caret);

            field.Up(false);
            e.Equal("up in one line: 0", 0, field.caret);
            field.Down(false);
            e.Equal("down in one line: the length", 6, field.caret);

            field.caret = 1;
            field.selectEnd = 4;
            e.Equal("selected text", "ne ", field.SelectedText());
            field.Delete();
            e.Equal("delete removes the selection", "otw", field.text);
            OrvixEngine.Object.DestroyImmediate(field.gameObject, false);
            return e.Report();
        }

        // --- Keys applied in place --------------------------------------------------------

        // A focused in-place field whose label uses the default OS font.
        static InPlaceInputField FocusedField(string name, string text, InputField.LineMode lineMode)
        {
            GameObject label = new GameObject(name + " label", typeof(RectTransform));
            label.AddComponent<CanvasRenderer>();
            Text graphic = label.AddComponent<Text>();
            graphic.font = Font.CreateFromOSFont("DejaVu Sans", 16);
            GameObject go = new GameObject(name, typeof(RectTransform));
            InPlaceInputField field = go.AddComponent<InPlaceInputField>();
            field.textGraphic = graphic;
            field.lineMode = lineMode;
            field.text = text;
            field.ActivateEditing();
            field.RunUpdate();
            return field;
        }

        static void DestroyField(InputField field)
        {
            OrvixEngine.Object.DestroyImmediate(field.textGraphic.gameObject, false);
            OrvixEngine.Object.DestroyImmediate(field.gameObject, false);
        }

        // A key-down carrying only a character, as the platform's text input sends it.
        static Event TypedKey(char c)
        {
            Event e = new Event();
            e.type = EventType.KeyDown;
            e.keyCode = KeyCode.None;
            e.character = c;
            return e;
        }

        struct KeyCase
        {
            public string key;    // key-binding text ("^" is the command modifier here)
            public char typed;    // when not 0, a key-down that types this character instead
            public InputField.LineMode lineMode;
            public string text;
            public int caret, select;
            public string expectedText;
            public int expectedCaret, expectedSelect;
            public bool ends;

            public KeyCase(string key, char typed, InputField.LineMode lineMode, string text, int caret, int select,
                           string expectedText, int expectedCaret, int expectedSelect, bool ends)
            {
                this.key = key;
                this.typed = typed;
                this.lineMode = lineMode;
                this.text = text;
                this.caret = caret;
                this.select = select;
                this.expectedText = expectedText;
                this.expectedCaret = expectedCaret;
                this.expectedSelect = expectedSelect;
                this.ends = ends;
            }
        }

        public static string KeyTable()
        {
            Expect e = new Expect();
            InputField.LineMode one = InputField.LineMode.OneLine;
            InputField.LineMode submit = InputField.LineMode.WrapSubmit;
            InputField.LineMode newline = InputField.LineMode.WrapNewline;
            const string t = "one two";
            KeyCase[] cases =
            {
                new KeyCase("left", '\0', one, t, 3, 3, t, 2, 2, false),
                new KeyCase("#left", '\0', one, t, 3, 3, t, 3, 2, false),
                new KeyCase("left", '\0', one, t, 4, 1, t, 1, 1, false),
                new KeyCase("left", '\0', one, t, 0, 0, t, 0, 0, false),
                new KeyCase("right", '\0', one, t, 1, 4, t, 4, 4, false),
                new KeyCase("#right", '\0', one, t, 1, 4, t, 1, 5, false),
                new KeyCase("right", '\0', one, t, 7, 7, t, 7, 7, false),
                new KeyCase("^right", '\0', one, t, 1, 1, t, 4, 4, false),
                new KeyCase("^right", '\0', one, t, 5, 5, t, 7, 7, false),
                new KeyCase("^left", '\0', one, t, 1, 1, t, 0, 0, false),
                new KeyCase("^left", '\0', one, t, 6, 6, t, 4, 4, false),
                new KeyCase("#^left", '\0', one, t, 6, 6, t, 6, 4, false),
                new KeyCase("home", '\0', one, t, 3, 3, t, 0, 0, false),
                new KeyCase("#home", '\0', one, t, 3, 3, t, 3, 0, false),
                new KeyCase("end", '\0', one, t, 3, 3, t, 7, 7, false),
                new KeyCase("#end", '\0', one, t, 3, 3, t, 3, 7, false),
                new KeyCase("up", '\0', one, t, 3, 3, t, 0, 0, false),
                new KeyCase("#up", '\0', one, t, 3, 3, t, 3, 0, false),
                new KeyCase("down", '\0', one, t, 3, 3, t, 7, 7, false),
                new KeyCase("backspace", '\0', one, t, 3, 3, "on two", 2, 2, false),
                new KeyCase("backspace", '\0', one, t, 1, 4, "otwo", 1, 1, false),
                new KeyCase("backspace", '\0', one, t, 0, 0, t, 0, 0, false),
                new KeyCase("delete", '\0', one, t, 3, 3, "onetwo", 3, 3, false),
                new KeyCase("delete", '\0', one, t, 7, 2, "on", 2, 2, false),
                new KeyCase("delete", '\0', one, t, 7, 7, t, 7, 7, false),
                new KeyCase("^a", '\0', one, t, 2, 2, t, 7, 0, false),
                new KeyCase("a", '\0', one, t, 3, 3, "onea two", 4, 4, false),
                new KeyCase("", 'Z', one, t, 1, 4, "oZtwo", 2, 2, false),
                new KeyCase("", '\t', one, t, 3, 3, t, 3, 3, false),
                new KeyCase("", '\t', newline, t, 3, 3, "one\t two", 4, 4, false),
                new KeyCase("", '\r', newline, t, 3, 3, "one\n two", 4, 4, false),
                new KeyCase("", (char)127, one, t, 3, 3, t, 3, 3, false),
                new KeyCase("f1", '\0', one, t, 3, 3, t, 3, 3, false),
                new KeyCase("return", '\0', one, t, 3, 3, t, 3, 3, true),
                new KeyCase("return", '\0', submit, t, 3, 3, t, 3, 3, true),
                new KeyCase("[enter]", '\0', submit, t, 3, 3, t, 3, 3, true),
                new KeyCase("return", '\0', newline, t, 3, 3, "one\n two", 4, 4, false),
                new KeyCase("escape", '\0', one, t, 3, 3, t, 3, 3, true),
            };
            foreach (KeyCase c in cases)
            {
                InPlaceInputField field = FocusedField("keys", c.text, c.lineMode);
                field.caret = c.caret;
                field.selectEnd = c.select;
                Event key = c.typed != '\0' ? TypedKey(c.typed) : Event.KeyboardEvent(c.key);
                InputField.KeyResult result = field.Key(key);
                string what = "'" + c.key + "'/" + (int)c.typed + " " + c.lineMode + " on '" + c.text + "' " + c.caret + ".." +
                              c.select + ": ";
                e.Equal(what + "text", c.expectedText, field.text);
                e.Equal(what + "caret", c.expectedCaret, field.caret);
                e.Equal(what + "select end", c.expectedSelect, field.selectEnd);
                e.Equal(what + "result", c.ends ? InputField.KeyResult.EndEditing : InputField.KeyResult.KeepEditing, result);
                DestroyField(field);
            }

            InPlaceInputField escaped = FocusedField("escape", t, one);
            escaped.Key(Event.KeyboardEvent("escape"));
            e.True("escape cancels the edit", escaped.editCancelled);
            DestroyField(escaped);
            return e.Report();
        }

        public static string ClipboardKeys()
        {
            Expect e = new Expect();
            InPlaceInputField field = FocusedField("clipboard", "one two", InputField.LineMode.OneLine);
            List<string> changes = new List<string>();
            field.onTextChanged.AddListener(t => changes.Add(t));

            GUIUtility.systemCopyBuffer = "kept";
            field.caret = 4;
            field.selectEnd = 4;
            field.ApplyEvent(Event.KeyboardEvent("^c"));
            e.Equal("copy without a selection leaves the clipboard", "kept", GUIUtility.systemCopyBuffer);
            field.selectEnd = 7;
            field.ApplyEvent(Event.KeyboardEvent("^c"));
            e.Equal("copy", "two", GUIUtility.systemCopyBuffer);
            e.Equal("copy keeps the text", "one two", field.text);
            e.Equal("copy sends nothing", 0, changes.Count);
            field.caret = 0;
            field.selectEnd = 4;
            field.ApplyEvent(Event.KeyboardEvent("^x"));
            e.Equal("cut removes the selection", "two", field.text);
            e.Equal("cut fills the clipboard", "one ", GUIUtility.systemCopyBuffer);
            e.Equal("cut notifies", "two", changes.Count > 0 ? changes[changes.Count - 1] : "");
            e.Equal("cut leaves the caret at the cut", 0, field.caret);

            GUIUtility.systemCopyBuffer = "a\nb\tc\r!";
            field.caret = 3;
            field.selectEnd = 3;
            field.ApplyEvent(Event.KeyboardEvent("^v"));
            e.Equal("paste drops line breaks and control characters", "twoabc!", field.text);
            e.Equal("paste leaves the caret after it", 7, field.caret);
            e.Equal("the clipboard reads back through an editor", "a\nb\tc\r!", InputField.systemClipboard);
            InputField.systemClipboard = "written";
            e.Equal("the clipboard writes through an editor", "written", GUIUtility.systemCopyBuffer);

            field.ApplyEvent(Event.KeyboardEvent("v"));
            e.Equal("'v' without the modifier types it", "twoabc!v", field.text);

            field.text = "12345";
            field.maxLength = 5;
            field.caret = 5;
            field.selectEnd = 5;
            changes.Clear();
            field.ApplyEvent(TypedKey('6'));
            e.Equal("full: nothing inserted", "12345", field.text);
            e.Equal("full: nothing sent", 0, changes.Count);
            field.caret = 1;
            field.selectEnd = 3;
            field.ApplyEvent(TypedKey('6'));
            e.Equal("full with a selection: it is replaced", "1645", field.text);

            field.maxLength = 0;
            field.characterFilter = InputField.CharacterFilter.WholeNumber;
            GUIUtility.systemCopyBuffer = "7a8";
            field.caret = 4;
            field.selectEnd = 4;
            field.ApplyEvent(Event.KeyboardEvent("^v"));
            e.Equal("each pasted character is validated", "164578", field.text);
            DestroyField(field);

            // A masked text stays off the clipboard, and a cut there keeps it.
            InPlaceInputField secret = FocusedField("secret", "hunter2", InputField.LineMode.OneLine);
            secret.entryMode = InputField.TextInputMode.Secret;
            GUIUtility.systemCopyBuffer = "kept";
            secret.caret = 0;
            secret.selectEnd = 7;
            secret.ApplyEvent(Event.KeyboardEvent("^c"));
            secret.ApplyEvent(Event.KeyboardEvent("^x"));
            e.Equal("secret copy and cut leave the clipboard", "kept", GUIUtility.systemCopyBuffer);
            e.Equal("secret cut keeps the text", "hunter2", secret.text);
            DestroyField(secret);
            GUIUtility.systemCopyBuffer = "";
            return e.Report();
        }

        // Queued key events popped in the field's update-selected handling.
        static InPlaceInputField s_Queued;
        static readonly List<string> s_QueuedEnded = new List<string>();

        public static string FocusForQueuedKeys()
        {
            s_Queued = FocusedField("queued", "ab", InputField.LineMode.OneLine);
            s_QueuedEnded.Clear();
            s_Queued.onEditEnded.AddListener(t => s_QueuedEnded.Add(t));
            s_Queued.caret = 2;
            s_Queued.selectEnd = 2;
            return s_Queued.isEditing.ToString();
        }

        public static string UpdateQueued()
        {
            BaseEventData data = new BaseEventData(null);
            s_Queued.HandleUpdateSelected(data);
            string result = s_Queued.text + "|" + s_Queued.textGraphic.text + "|" + s_Queued.isEditing + "|" + data.used + "|" +
                            string.Join(",", s_QueuedEnded.ToArray());
            return result;
        }

        public static string DropQueued()
        {
            DestroyField(s_Queued);
            s_Queued = null;
            return "";
        }

        // --- The on-screen keyboard, driven from a running shell -----------------------

        static ProbeInputField s_Field;
        static readonly List<string> s_Ended = new List<string>();

        public static string OpenForEditing()
        {
            GameObject label = new GameObject("label", typeof(RectTransform));
            label.AddComponent<CanvasRenderer>();
            s_Field = Field("keyboarded");
            Text text = label.AddComponent<Text>();
            text.font = Font.CreateFromOSFont("DejaVu Sans", 16);
            s_Field.textGraphic = text;
            s_Field.contentKind = InputField.TextContentType.SecretDigits;
            s_Field.text = "12";
            s_Ended.Clear();
            s_Field.onEditEnded.AddListener(t => s_Ended.Add(t));
            s_Field.ActivateEditing();
            string waiting = s_Field.isEditing.ToString();
            s_Field.RunUpdate();
            return waiting + "|" + s_Field.isEditing + "|" + ProbeInputField.keyboardOpen;
        }

        public static string LimitToFour()
        {
            s_Field.maxLength = 4;
            return "";
        }

        // Disabling the focused field ends the edit: the keyboard closes and the edit is reported.
        public static string Disable()
        {
            s_Field.enabled = false;
            return s_Field.isEditing + "|" + ProbeInputField.keyboardOpen + "|" + string.Join(",", s_Ended.ToArray());
        }

        public static string Update()
        {
            s_Field.RunUpdate();
            return s_Field.text + "|" + s_Field.isEditing + "|" + s_Field.editCancelled + "|" + string.Join(",", s_Ended.ToArray());
        }
    }
}
