using System;
using System.Collections.Generic;
using System.Reflection;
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

        // The label graphic without a font type, for the keyboard path.
        public void UseLabel(Graphic graphic)
        {
            typeof(InputField).GetField("m_TextGraphic", BindingFlags.NonPublic | BindingFlags.Instance).SetValue(this, graphic);
        }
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
            field.text = "hello world";
            field.caret = 2;
            field.selectEnd = 11;
            field.text = "hi";
            e.Equal("the select end clamped to the new length", 2, field.selectEnd);
            e.Equal("the caret kept", 2, field.caret);
            e.Equal("nothing selected past the end", "", field.SelectedText());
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

        // --- The on-screen keyboard, driven from a running shell -----------------------

        static ProbeInputField s_Field;
        static readonly List<string> s_Ended = new List<string>();

        public static string OpenForEditing()
        {
            GameObject label = new GameObject("label", typeof(RectTransform));
            label.AddComponent<CanvasRenderer>();
            s_Field = Field("keyboarded");
            s_Field.UseLabel(label.AddComponent<PlainGraphic>());
            s_Field.contentKind = InputField.TextContentType.SecretDigits;
            s_Field.text = "12";
            s_Ended.Clear();
            s_Field.onEditEnded.AddListener(t => s_Ended.Add(t));
            s_Field.ActivateEditing();
            string waiting = s_Field.isEditing.ToString();
            s_Field.RunUpdate();
            return waiting + "|" + s_Field.isEditing + "|" + ProbeInputField.keyboardOpen;
        }

        public static string Update()
        {
            s_Field.RunUpdate();
            return s_Field.text + "|" + s_Field.isEditing + "|" + s_Field.editCancelled + "|" + string.Join(",", s_Ended.ToArray());
        }
    }
}
