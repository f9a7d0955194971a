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
