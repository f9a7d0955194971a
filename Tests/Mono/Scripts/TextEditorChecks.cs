using System;
using OrvixEngine;

namespace TestScripts
{
    public static class TextEditorChecks
    {
        static string Expect(bool condition, string what)
        {
            return condition ? "" : what + ";";
        }

        static TextEditor Editor(string text, int cursor, int select)
        {
            TextEditor editor = new TextEditor();
            editor.content.text = text;
            editor.cursorIndex = cursor;
            editor.selectIndex = select;
            return editor;
        }

        static string State(TextEditor e)
        {
            return e.content.text + "|" + e.cursorIndex + "," + e.selectIndex;
        }

        public static string Editing()
        {
            string failures = "";
            TextEditor e = Editor("abc", 0, 0);
            failures += Expect(!e.Backspace() && State(e) == "abc|0,0", "backspace at 0");
            e = Editor("abc", 3, 3);
            failures += Expect(!e.Delete() && State(e) == "abc|3,3", "delete at the end");
            failures += Expect(e.Backspace() && State(e) == "ab|2,2", "backspace");

            // Every deletion takes exactly the selection and leaves both ends at its start.
            string[] names = { "Delete", "Backspace", "DeleteWordBack", "DeleteWordForward", "DeleteLineBack" };
            foreach (string name in names)
            {
                e = Editor("one two three", 8, 4);
                bool changed = (bool)typeof(TextEditor).GetMethod(name).Invoke(e, null);
                failures += Expect(changed && State(e) == "one three|4,4", name + " gave " + State(e));
            }

            e = Editor("abcdef", 4, 2);
            e.MoveLeft();
            failures += Expect(State(e) == "abcdef|2,2", "move left collapses to the start");
            e = Editor("abcdef", 2, 4);
            e.MoveRight();
            failures += Expect(State(e) == "abcdef|4,4", "move right collapses to the end");

            e = Editor("ab  cd", 3, 3);
            e.SelectCurrentWord();
            failures += Expect(Math.Min(e.cursorIndex, e.selectIndex) == 2 && Math.Max(e.cursorIndex, e.selectIndex) == 4,
                "current word on spaces " + State(e));
            e = Editor("", 0, 0);
            e.SelectCurrentWord();
            failures += Expect(State(e) == "|0,0", "current word of nothing");

            e = Editor("a\tb", 1, 1);
            e.MoveToNextWordStart();
            failures += Expect(e.cursorIndex == 2, "a tab is one step " + e.cursorIndex);
            e = Editor("a   b", 1, 1);
            e.MoveToNextWordStart();
            failures += Expect(e.cursorIndex == 4, "a run of spaces is skipped " + e.cursorIndex);
            e = Editor("a\t\tb", 3, 3);
            e.MoveToPreviousWordEnd();
            failures += Expect(e.cursorIndex == 2, "tabs are not skipped backwards " + e.cursorIndex);
            e = Editor("don't go", 0, 0);
            e.MoveWordRight();
            failures += Expect(e.cursorIndex == 5, "an apostrophe is part of a word " + e.cursorIndex);

            e = Editor("one\ntwo", 5, 5);
            e.MoveLineStart();
            failures += Expect(e.cursorIndex == 4, "line start " + e.cursorIndex);
            e.MoveLineEnd();
            failures += Expect(e.cursorIndex == 7, "line end " + e.cursorIndex);
            e = Editor("one\ntwo", 6, 6);
            failures += Expect(e.DeleteLineBack() && State(e) == "one\no|4,4", "delete line back " + State(e));
            return failures;
        }

        public static string Clipboard()
        {
            string failures = "";
            GUIUtility.systemCopyBuffer = "a\nb\r\nc\rd";
            TextEditor single = Editor("[]", 1, 1);
            failures += Expect(single.Paste() && single.content.text == "[a b c d]", "single line " + single.content.text);
            TextEditor multi = Editor("", 0, 0);
            multi.multiline = true;
            failures += Expect(multi.Paste() && multi.content.text == "a\nb\r\nc\rd", "multiline");

            GUIUtility.systemCopyBuffer = "kept";
            TextEditor secret = Editor("secret", 0, 6);
            secret.isPassword = true;
            secret.Copy();
            failures += Expect(!secret.Cut() && secret.content.text == "secret" && GUIUtility.systemCopyBuffer == "kept", "password");

            // The UI library's clipboard: a fresh editor holding the value, focused, copies it all.
            TextEditor writer = new TextEditor();
            writer.content.text = "copied";
            writer.OnFocus();
            writer.Copy();
            failures += Expect(GUIUtility.systemCopyBuffer == "copied", "write through an editor");
            TextEditor reader = new TextEditor();
            failures += Expect(reader.Paste() && reader.content.text == "copied" && reader.CanPaste(), "read through an editor");
            GUIUtility.systemCopyBuffer = "";
            failures += Expect(!reader.CanPaste() && !reader.Paste(), "empty clipboard");
            return failures;
        }

        // --- Measured by the style: a monospaced font, no padding --------------------------

        static GUIStyle s_Mono;

        static GUIStyle Mono()
        {
            if (s_Mono == null)
            {
                s_Mono = new GUIStyle();
                Font font = Font.CreateFromOSFont("DejaVu Sans Mono", 16);
                // The style lays out only glyphs already in the font's texture.
                font.RequestCharactersInTexture("abcdefghijklmnopqrstuvwxyz0123456789 '", 16);
                s_Mono.font = font;
                s_Mono.fontSize = 16;
            }
            s_Mono.wordWrap = false;
            s_Mono.padding = new RectOffset(0, 0, 0, 0);
            return s_Mono;
        }

        static TextEditor Measured(string text, int cursor, int select, float width, float height)
        {
            TextEditor editor = Editor(text, cursor, select);
            editor.style = Mono();
            editor.position = new Rect(0, 0, width, height);
            // Not the keyboard control: focusing would select everything.
            editor.controlID = 424242;
            return editor;
        }

        static float CharWidth()
        {
            GUIStyle style = Mono();
            return style.CalcSize(new GUIContent("aaaaaaaaaa")).x / 10 - style.CalcSize(new GUIContent("")).x / 10;
        }

        // Key descriptions as this device binds them: each row is a description,
        // the text with cursor and anchor before, and the text, cursor and anchor after.
        public static string KeyTable()
        {
            string failures = "";
            GUIUtility.systemCopyBuffer = "";
            object[][] rows =
            {
                new object[] { "left", "abc", 2, 2, "abc|1,1" },
                new object[] { "right", "abc", 1, 3, "abc|3,3" },
                new object[] { "#left", "abc", 2, 2, "abc|1,2" },
                new object[] { "#right", "abc", 1, 1, "abc|2,1" },
                new object[] { "delete", "abc", 1, 1, "ac|1,1" },
                new object[] { "backspace", "abc", 1, 1, "bc|0,0" },
                new object[] { "#backspace", "abc", 3, 1, "a|1,1" },
                new object[] { "home", "one two", 5, 5, "one two|0,0" },
                new object[] { "end", "one two", 2, 2, "one two|7,7" },
                new object[] { "#home", "one two", 5, 5, "one two|0,5" },
                new object[] { "#end", "one two", 2, 2, "one two|7,2" },
                new object[] { "%left", "one two", 6, 6, "one two|4,4" },
                new object[] { "%right", "one two", 0, 0, "one two|3,3" },
                new object[] { "^left", "one two", 7, 7, "one two|4,4" },
                new object[] { "^right", "one two", 0, 0, "one two|4,4" },
                new object[] { "#^left", "one two", 7, 7, "one two|4,7" },
                new object[] { "#^right", "one two", 0, 0, "one two|4,0" },
                new object[] { "^up", "ab\ncd", 5, 5, "ab\ncd|3,3" },
                new object[] { "%down", "ab\ncd", 0, 0, "ab\ncd|2,2" },
                new object[] { "#^up", "ab\ncd", 5, 5, "ab\ncd|3,5" },
                new object[] { "#^down", "ab\ncd", 0, 0, "ab\ncd|2,0" },
                new object[] { "^backspace", "one two", 7, 7, "one |4,4" },
                new object[] { "^delete", "one two", 0, 0, "two|0,0" },
                new object[] { "%backspace", "ab\ncd", 5, 5, "ab\n|3,3" },
                new object[] { "^a", "abc", 1, 1, "abc|0,3" },
                new object[] { "^x", "abcd", 1, 3, "ad|1,1" },
                new object[] { "#delete", "abcd", 1, 3, "ad|1,1" },
                new object[] { "^c", "abcd", 1, 3, "abcd|1,3" },
                new object[] { "^insert", "abcd", 0, 1, "abcd|0,1" },
                new object[] { "^v", "abcd", 1, 3, "aad|2,2" },
                new object[] { "#insert", "xy", 2, 2, "xya|3,3" },
                // Bound on command-key desktops only.
                new object[] { "&left", "one two", 7, 7, "one two|7,7" },
                new object[] { "^e", "abc", 0, 0, "abc|0,0" },
            };
            foreach (object[] row in rows)
            {
                TextEditor e = Measured((string)row[1], (int)row[2], (int)row[3], 400, 100);
                e.multiline = true;
                Event key = Event.KeyboardEvent((string)row[0]);
                bool bound = e.HandleKeyEvent(key);
                bool wantBound = !((string)row[0]).StartsWith("&") && (string)row[0] != "^e";
                failures += Expect(bound == wantBound && State(e) == (string)row[4],
                    row[0] + " gave " + bound + " " + State(e).Replace("\n", "\\n"));
            }
            failures += Expect(GUIUtility.systemCopyBuffer == "a", "the last copy and cut " + GUIUtility.systemCopyBuffer);

            // Caps Lock is ignored for the lookup and kept on the event; other modifiers are not.
            TextEditor caps = Measured("abc", 2, 2, 400, 100);
            Event left = Event.KeyboardEvent("left");
            left.capsLock = true;
            failures += Expect(caps.HandleKeyEvent(left) && caps.cursorIndex == 1 && left.capsLock, "caps lock");
            Event altLeft = Event.KeyboardEvent("left");
            altLeft.alt = true;
            failures += Expect(!caps.HandleKeyEvent(altLeft) && caps.cursorIndex == 1, "alt left");
            failures += Expect(!caps.HandleKeyEvent(null) && caps.cursorIndex == 1, "no event");
            return failures;
        }

        // Returns whether the text changed, and logs the values without a method.
        public static string Operations()
        {
            string failures = "";
            TextEditor e = Measured("abc", 3, 3, 400, 100);
            failures += Expect(e.PerformOperation(TextEditor.TextEditOp.Backspace) && State(e) == "ab|2,2", "backspace");
            failures += Expect(!e.PerformOperation(TextEditor.TextEditOp.Delete), "delete at the end");
            failures += Expect(!e.PerformOperation(TextEditor.TextEditOp.SelectAll) && State(e) == "ab|0,2", "select all");
            failures += Expect(!e.PerformOperation(TextEditor.TextEditOp.Copy), "copy changes nothing");
            foreach (int value in new int[] { 8, 9, 24, 25, 46, -1 })
                failures += Expect(!e.PerformOperation((TextEditor.TextEditOp)value) && State(e) == "ab|0,2", "value " + value);
            return failures;
        }

        // Three lines: "abcdef" 0-6, "ab" 7-9, "abcdefgh" 10-18 (the end).
        public static string LineMoves()
        {
            string failures = "";
            const string text = "abcdef\nab\nabcdefgh";
            string[] names = { "MoveDown", "MoveDown", "MoveDown", "MoveUp", "MoveUp", "MoveUp", "MoveDown", "MoveUp",
                               "SelectDown", "SelectUp", "MoveVisualLineEnd", "MoveVisualLineStart",
                               "ExtendToVisualLineEnd", "ExtendToVisualLineStart", "SelectToVisualLineEnd",
                               "SelectToVisualLineStart" };
            int[][] cases =
            {
                new int[] { 3, 3, 9, 9 },    // to the end of a shorter line
                new int[] { 9, 9, 12, 12 },  // the same column below
                new int[] { 15, 15, 18, 18 }, // the last line: to the text's end
                new int[] { 12, 12, 9, 9 },
                new int[] { 8, 8, 1, 1 },
                new int[] { 14, 14, 9, 9 },  // past the end of a shorter line above
                new int[] { 4, 1, 8, 8 },    // a selection moves down from its start
                new int[] { 1, 8, 1, 1 },    // and up from its end
                new int[] { 3, 3, 9, 3 },
                new int[] { 12, 12, 9, 12 },
                new int[] { 1, 1, 6, 6 },
                new int[] { 13, 13, 10, 10 },
                new int[] { 2, 4, 6, 2 },    // the cursor before the anchor: from the anchor's line
                new int[] { 14, 12, 10, 14 },
                new int[] { 2, 4, 6, 4 },
                new int[] { 14, 12, 10, 12 },
            };
            for (int i = 0; i < names.Length; ++i)
            {
                TextEditor e = Measured(text, cases[i][0], cases[i][1], 400, 200);
                e.multiline = true;
                typeof(TextEditor).GetMethod(names[i]).Invoke(e, null);
                failures += Expect(e.cursorIndex == cases[i][2] && e.selectIndex == cases[i][3],
                    names[i] + " from " + cases[i][0] + "," + cases[i][1] + " gave " + e.cursorIndex + "," + e.selectIndex);
                failures += Expect(!e.hasGraphicalCursorPos, names[i] + " kept a cursor position");
            }

            // A wrapped line ends at the wrap, not at the text's end.
            float w = CharWidth();
            TextEditor wrapped = Measured("aaaa bbbb cccc", 0, 0, w * 6.5f, 200);
            wrapped.multiline = true;
            wrapped.style.wordWrap = true;
            wrapped.MoveVisualLineEnd();
            failures += Expect(wrapped.cursorIndex >= 4 && wrapped.cursorIndex <= 5, "wrapped line end " + wrapped.cursorIndex);
            wrapped.MoveDown();
            failures += Expect(wrapped.cursorIndex >= 9 && wrapped.cursorIndex <= 10, "down a wrapped line " + wrapped.cursorIndex);
            return failures;
        }

        // Points in the field's coordinates; the scroll offset moves them into the text.
        public static string PositionQueries()
        {
            string failures = "";
            float w = CharWidth();
            float h = Mono().lineHeight;
            const string text = "one two three\nfour five";
            TextEditor e = Measured(text, 0, 0, 400, 200);
            e.multiline = true;
            e.MoveCursorToPosition(new Vector2(w * 5 + 1, h * 0.5f));
            failures += Expect(State(e) == text + "|5,5", "click on the first line " + e.cursorIndex + "," + e.selectIndex);
            e.MoveCursorToPosition(new Vector2(w * 2 + 1, h * 1.5f));
            failures += Expect(e.cursorIndex == 16 && e.selectIndex == 16, "click on the second line " + e.cursorIndex);

            e = Measured(text, 4, 4, 400, 200);
            e.SelectToPosition(new Vector2(w * 9 + 1, h * 0.5f));
            failures += Expect(e.cursorIndex == 9 && e.selectIndex == 4, "drag " + e.cursorIndex + "," + e.selectIndex);
            failures += Expect(e.IsOverSelection(new Vector2(w * 6 + 1, h * 0.5f)), "over the selection");
            failures += Expect(!e.IsOverSelection(new Vector2(w * 4 + 1, h * 0.5f)), "the selection's edge is not over it");
            failures += Expect(!e.IsOverSelection(new Vector2(w * 2 + 1, h * 1.5f)), "another line is not over it");
            e.scrollOffset = new Vector2(w * 3, 0);
            failures += Expect(e.IsOverSelection(new Vector2(w * 3 + 1, h * 0.5f)), "over the selection when scrolled");

            // Whole words: the drag keeps the word it began in.
            e = Measured(text, 5, 5, 400, 200);
            e.SetDragSelectsWholeUnits(true);
            e.SelectToPosition(new Vector2(w * 10 + 1, h * 0.5f));
            failures += Expect(e.cursorIndex == 13 && e.selectIndex == 4, "words forwards " + e.cursorIndex + "," + e.selectIndex);
            e.SelectToPosition(new Vector2(w * 1 + 1, h * 0.5f));
            failures += Expect(e.cursorIndex == 0 && e.selectIndex == 7, "words backwards " + e.cursorIndex + "," + e.selectIndex);
            e = Measured(text, 0, 0, 400, 200);
            e.SetDragSelectsWholeUnits(true);
            e.SelectToPosition(new Vector2(w * 5 + 1, h * 0.5f));
            failures += Expect(e.cursorIndex == 7 && e.selectIndex == 0, "words from the start " + e.cursorIndex + "," + e.selectIndex);

            // Paragraphs: "ab" 0-2, "cd" 3-5, "ef" 6-8.
            e = Measured("ab\ncd\nef", 4, 4, 400, 200);
            e.multiline = true;
            e.SetDragSelectsWholeUnits(true);
            e.SetDragSnapping(TextEditor.DoubleClickSnapping.Paragraphs);
            e.SelectToPosition(new Vector2(w * 1 + 1, h * 2.5f));
            failures += Expect(e.cursorIndex == 8 && e.selectIndex == 3, "paragraphs forwards " + e.cursorIndex + "," + e.selectIndex);
            e.SelectToPosition(new Vector2(w * 1 + 1, h * 0.5f));
            failures += Expect(e.cursorIndex == 0 && e.selectIndex == 2, "paragraphs backwards " + e.cursorIndex + "," + e.selectIndex);
            e = Measured("ab\ncd", 1, 1, 400, 200);
            e.SetDragSelectsWholeUnits(true);
            e.SetDragSnapping(TextEditor.DoubleClickSnapping.Paragraphs);
            e.SelectToPosition(new Vector2(0, h * 0.5f));
            failures += Expect(e.cursorIndex == 0 && e.selectIndex == 0, "paragraphs back from the first " + e.cursorIndex + "," + e.selectIndex);
            return failures;
        }

        // The cursor stays inside the field; y never ends negative, and x
        // returns to 0 whenever the text fits.
        public static string Scrolling()
        {
            string failures = "";
            float w = CharWidth();
            float h = Mono().lineHeight;
            TextEditor e = Measured("abcdefghijklmnopqrst", 0, 0, w * 5, h + 4);
            e.MoveTextEnd();
            float x = e.graphicalCursorPos.x - e.scrollOffset.x;
            failures += Expect(e.scrollOffset.x > w * 10 && x >= 0 && x <= w * 5 + 0.5f, "end scrolled " + e.scrollOffset + " " + e.graphicalCursorPos);
            failures += Expect(e.scrollOffset.y == 0, "one line does not scroll down " + e.scrollOffset);
            e.MoveTextStart();
            failures += Expect(e.scrollOffset.x == 0, "start scrolled back " + e.scrollOffset);
            e.MoveCursorToPosition(new Vector2(w * 4 + 1, 1));
            e.MoveRight();
            e.MoveRight();
            x = e.graphicalCursorPos.x - e.scrollOffset.x;
            failures += Expect(e.cursorIndex == 6 && e.scrollOffset.x > 0 && x <= w * 5 + 0.5f, "stepping past the edge " + e.scrollOffset);

            TextEditor narrow = Measured("ab", 2, 2, w * 5, h + 4);
            narrow.scrollOffset = new Vector2(30, -7);
            narrow.UpdateScrollOffset();
            failures += Expect(narrow.scrollOffset == Vector2.zero, "a short text " + narrow.scrollOffset);

            TextEditor tall = Measured("1\n2\n3\n4\n5\n6", 0, 0, 400, h * 2);
            tall.multiline = true;
            tall.MoveTextEnd();
            float y = tall.graphicalCursorPos.y - tall.scrollOffset.y;
            failures += Expect(tall.scrollOffset.y > 0 && y >= 0 && y + h <= h * 2 + 0.5f, "down scrolled " + tall.scrollOffset + " " + tall.graphicalCursorPos);
            tall.MoveTextStart();
            failures += Expect(tall.scrollOffset.y == 0, "up scrolled back " + tall.scrollOffset);

            // Only a changed text height rescrolls on demand.
            tall.scrollOffset = new Vector2(0, 10);
            tall.UpdateScrollOffsetIfNeeded();
            failures += Expect(tall.scrollOffset.y == 10, "rescrolled without a change");
            tall.ReplaceSelection("x");
            tall.scrollOffset = new Vector2(0, 10);
            tall.UpdateScrollOffsetIfNeeded();
            failures += Expect(tall.scrollOffset.y == 0 && !tall.textHeightMayHaveChanged, "a change rescrolls " + tall.scrollOffset);

            // Drawing another text scrolls to it and leaves the editor's text and the style as they were.
            TextEditor drawn = Measured("abc", 20, 20, w * 5, h + 4);
            Event repaint = new Event();
            repaint.type = EventType.Repaint;
            Event.current = repaint;
            try
            {
                drawn.DrawCursor("abcdefghijklmnopqrst");
            }
            finally
            {
                Event.current = null;
            }
            failures += Expect(drawn.content.text == "abc" && drawn.scrollOffset.x > w * 10, "drawing scrolled " + drawn.scrollOffset);
            failures += Expect(drawn.style.contentOffset == Vector2.zero && drawn.style.clipOffset == Vector2.zero, "drawing kept the style");
            return failures;
        }
    }
}

namespace TestScripts
{
    public static class GizmoChecks
    {
        // The player keeps no gizmo state and draws nothing, whatever it is given.
        public static string Inert()
        {
            string failures = "";
            Gizmos.color = Color.red;
            if (Gizmos.color != Color.white)
                failures += "colour " + Gizmos.color + ";";
            Matrix4x4 scale = Matrix4x4.identity;
            scale[0, 0] = 2;
            Gizmos.matrix = scale;
            if (Gizmos.matrix != Matrix4x4.identity)
                failures += "matrix;";
            Gizmos.DrawMesh(null);
            Gizmos.DrawWireMesh(null, 0);
            Gizmos.DrawRay(Vector3.zero, new Vector3(0, 0, 5));
            Gizmos.DrawRay(new Ray(Vector3.zero, Vector3.up));
            Gizmos.DrawIcon(Vector3.zero, null);
            Gizmos.DrawGUITexture(new Rect(0, 0, 1, 1), null);
            Gizmos.DrawFrustum(Vector3.zero, 60, 10, 1, 1.5f);
            Gizmos.DrawWireSphere(Vector3.zero, 1);
            Gizmos.DrawSphere(Vector3.zero, 1);
            Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            Gizmos.DrawCube(Vector3.zero, Vector3.one);
            return failures;
        }
    }
}
