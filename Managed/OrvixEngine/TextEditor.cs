using System;

namespace OrvixEngine
{
    // The editing state behind one text field: the text, a cursor and a
    // selection anchor, and the operations that move them, select, delete,
    // cut, copy and paste. Operations that place the cursor by pixels (lines
    // as drawn, mouse positions and drag selection, scrolling) come with the
    // style's text measuring.
    public class TextEditor
    {
        enum CharacterType
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3
        }

        public TouchScreenKeyboard onScreenKeyboard;
        public GUIContent content = new GUIContent();
        public GUIStyle style = GUIStyle.none;
        public string backupText;
        public int cursorIndex;
        public int selectIndex;
        public int controlID;
        public Rect position;
        public bool multiline;
        public bool hasGraphicalCursorPos;
        public bool isPassword;
        public bool hasFocus;
        public Vector2 scrollOffset = Vector2.zero;
        public bool textHeightMayHaveChanged;
        public Vector2 graphicalCursorPos;
        public Vector2 graphicalSelectCursorPos;
        bool justSelected;
        int altCursorIndex = -1;
        int backupCursorIndex;
        int backupSelectIndex;

        string Text
        {
            get { return content.text != null ? content.text : ""; }
            set { content.text = value; }
        }

        int Length
        {
            get { return Text.Length; }
        }

        void ClearCursorState()
        {
            hasGraphicalCursorPos = false;
            altCursorIndex = -1;
        }

        static int Clamp(int value, int n)
        {
            return value < 0 ? 0 : (value > n ? n : value);
        }

        public void OnFocus()
        {
            if (multiline)
                cursorIndex = selectIndex = 0;
            else
                SelectAll();
            hasFocus = true;
        }

        public void OnLostFocus()
        {
            hasFocus = false;
            scrollOffset = Vector2.zero;
        }

        public void ClearCursorPos()
        {
            ClearCursorState();
        }

        // Focus follows the GUI's keyboard control; indices stay inside the text.
        public void SyncFocusAndClamp()
        {
            int keyboard = GUIUtility.keyboardControl;
            if (hasFocus && controlID != keyboard)
            {
                hasFocus = false;
                scrollOffset = Vector2.zero;
            }
            if (!hasFocus && controlID == keyboard)
                OnFocus();
            int n = Length;
            cursorIndex = Clamp(cursorIndex, n);
            selectIndex = Clamp(selectIndex, n);
            if (altCursorIndex > n)
                altCursorIndex = n;
        }

        public void SaveBackup()
        {
            backupText = Text;
            backupCursorIndex = cursorIndex;
            backupSelectIndex = selectIndex;
        }

        public void RestoreBackup()
        {
            Text = backupText;
            cursorIndex = backupCursorIndex;
            selectIndex = backupSelectIndex;
        }

        public bool HasSelection
        {
            get { return cursorIndex != selectIndex; }
        }

        public string SelectedText
        {
            get
            {
                int n = Length;
                cursorIndex = Clamp(cursorIndex, n);
                selectIndex = Clamp(selectIndex, n);
                if (cursorIndex == selectIndex)
                    return "";
                int min = Math.Min(cursorIndex, selectIndex);
                return Text.Substring(min, Math.Max(cursorIndex, selectIndex) - min);
            }
        }

        public bool CanPaste()
        {
            return !string.IsNullOrEmpty(GUIUtility.systemCopyBuffer);
        }

        int Min
        {
            get { return Math.Min(cursorIndex, selectIndex); }
        }

        int Max
        {
            get { return Math.Max(cursorIndex, selectIndex); }
        }

        // --- Character classes and boundaries -------------------------------------------

        static bool IsWordChar(char c)
        {
            return char.IsLetterOrDigit(c) || c == '\'';
        }

        static CharacterType ClassifyChar(char c)
        {
            if (char.IsWhiteSpace(c))
                return CharacterType.WhiteSpace;
            return IsWordChar(c) ? CharacterType.LetterLike : CharacterType.Symbol;
        }

        int FindNextSeparator(int p)
        {
            string t = Text;
            int n = t.Length;
            while (p < n && !IsWordChar(t[p]))
                ++p;
            while (p < n && IsWordChar(t[p]))
                ++p;
            return p;
        }

        int FindPrevSeparator(int p)
        {
            string t = Text;
            --p;
            while (p > 0 && !IsWordChar(t[p]))
                --p;
            while (p >= 0 && IsWordChar(t[p]))
                --p;
            return p + 1;
        }

        int FindStartOfNextWord(int p)
        {
            string t = Text;
            int n = t.Length;
            if (p == n)
                return p;
            CharacterType k = ClassifyChar(t[p]);
            if (k != CharacterType.WhiteSpace)
            {
                ++p;
                while (p < n && ClassifyChar(t[p]) == k)
                    ++p;
            }
            else if (t[p] == '\t' || t[p] == '\n')
                return p + 1;
            if (p == n)
                return p;
            if (t[p] == ' ')
            {
                while (p < n && char.IsWhiteSpace(t[p]))
                    ++p;
            }
            return p;
        }

        int FindEndOfPreviousWord(int p)
        {
            string t = Text;
            if (p == 0)
                return p;
            --p;
            while (p > 0 && t[p] == ' ')
                --p;
            CharacterType k = ClassifyChar(t[p]);
            if (k != CharacterType.WhiteSpace)
            {
                while (p > 0 && ClassifyChar(t[p - 1]) == k)
                    --p;
            }
            return p;
        }

        int FindEndOfClassification(int p, int dir)
        {
            string t = Text;
            int n = t.Length;
            if (p < 0 || p >= n)
                return p;
            CharacterType k = ClassifyChar(t[p]);
            do
            {
                p += dir;
                if (p < 0)
                    return 0;
                if (p >= n)
                    return n;
            } while (ClassifyChar(t[p]) == k);
            return dir == 1 ? p : p + 1;
        }

        // Index of the last line feed at or before p; -1 when none.
        int LastLineFeedAtOrBefore(int p)
        {
            if (p < 0)
                return -1;
            return Text.LastIndexOf('\n', Math.Min(p, Length - 1));
        }

        // Index of the next line feed at or after p; -1 when none.
        int NextLineFeedFrom(int p)
        {
            return p >= Length ? -1 : Text.IndexOf('\n', p);
        }

        // --- Moves ------------------------------------------------------------------------

        public void MoveLeft()
        {
            if (HasSelection)
                cursorIndex = selectIndex = Min;
            else
                cursorIndex = selectIndex = Math.Max(cursorIndex - 1, 0);
            ClearCursorState();
        }

        public void MoveRight()
        {
            ClearCursorState();
            if (HasSelection)
                cursorIndex = selectIndex = Max;
            else
            {
                ++cursorIndex;
                SyncFocusAndClamp();
                selectIndex = cursorIndex;
            }
        }

        public void MoveLineStart()
        {
            int p = Min;
            for (int i = p; i > 0; --i)
            {
                if (Text[i - 1] == '\n')
                {
                    cursorIndex = selectIndex = i;
                    return;
                }
            }
            cursorIndex = selectIndex = 0;
        }

        public void MoveLineEnd()
        {
            int p = Max;
            int found = NextLineFeedFrom(p);
            cursorIndex = selectIndex = found >= 0 ? found : Length;
        }

        public void MoveTextStart()
        {
            cursorIndex = selectIndex = 0;
        }

        public void MoveTextEnd()
        {
            cursorIndex = selectIndex = Length;
        }

        public void MoveWordLeft()
        {
            cursorIndex = selectIndex = FindPrevSeparator(Min);
        }

        public void MoveWordRight()
        {
            cursorIndex = selectIndex = FindNextSeparator(Max);
            ClearCursorState();
        }

        public void MoveParagraphForward()
        {
            cursorIndex = Max;
            if (cursorIndex < Length)
            {
                int next = NextLineFeedFrom(cursorIndex + 1);
                cursorIndex = selectIndex = next >= 0 ? next : Length;
            }
        }

        public void MoveParagraphBackward()
        {
            cursorIndex = Min;
            if (cursorIndex >= 2)
                cursorIndex = selectIndex = LastLineFeedAtOrBefore(cursorIndex - 2) + 1;
            else
                cursorIndex = selectIndex = 0;
        }

        public void MoveToNextWordStart()
        {
            ClearCursorState();
            if (HasSelection)
                MoveRight();
            else
                cursorIndex = selectIndex = FindStartOfNextWord(cursorIndex);
        }

        public void MoveToPreviousWordEnd()
        {
            ClearCursorState();
            if (HasSelection)
                MoveLeft();
            else
                cursorIndex = selectIndex = FindEndOfPreviousWord(cursorIndex);
        }

        // --- Selection --------------------------------------------------------------------

        public void SelectLeft()
        {
            if (justSelected && cursorIndex > selectIndex)
                Swap();
            justSelected = false;
            cursorIndex = Math.Max(cursorIndex - 1, 0);
        }

        public void SelectRight()
        {
            if (justSelected && cursorIndex < selectIndex)
                Swap();
            justSelected = false;
            cursorIndex = Math.Min(cursorIndex + 1, Length);
        }

        void Swap()
        {
            int c = cursorIndex;
            cursorIndex = selectIndex;
            selectIndex = c;
        }

        public void SelectToTextStart()
        {
            cursorIndex = 0;
        }

        public void SelectToTextEnd()
        {
            cursorIndex = Length;
        }

        public void SelectWordLeft()
        {
            ClearCursorState();
            int anchor = selectIndex;
            int oldCursor = cursorIndex;
            selectIndex = cursorIndex;
            MoveWordLeft();
            selectIndex = anchor;
            if (anchor < oldCursor)
                cursorIndex = Math.Max(cursorIndex, anchor);
        }

        public void SelectWordRight()
        {
            ClearCursorState();
            int anchor = selectIndex;
            int oldCursor = cursorIndex;
            selectIndex = cursorIndex;
            MoveWordRight();
            selectIndex = anchor;
            if (oldCursor < anchor)
                cursorIndex = Math.Min(cursorIndex, anchor);
        }

        public void SelectToPreviousWordEnd()
        {
            ClearCursorState();
            cursorIndex = FindEndOfPreviousWord(cursorIndex);
        }

        public void SelectToNextWordStart()
        {
            ClearCursorState();
            cursorIndex = FindStartOfNextWord(cursorIndex);
        }

        public void SelectParagraphBackward()
        {
            ClearCursorState();
            bool wasAfter = cursorIndex > selectIndex;
            if (cursorIndex >= 2)
            {
                cursorIndex = LastLineFeedAtOrBefore(cursorIndex - 2) + 1;
                if (wasAfter && cursorIndex < selectIndex)
                    cursorIndex = selectIndex;
            }
            else
                cursorIndex = selectIndex = 0;
        }

        public void SelectParagraphForward()
        {
            ClearCursorState();
            bool wasBefore = cursorIndex < selectIndex;
            if (cursorIndex < Length)
            {
                int next = NextLineFeedFrom(cursorIndex + 1);
                cursorIndex = next >= 0 ? next : Length;
                if (wasBefore && cursorIndex > selectIndex)
                    cursorIndex = selectIndex;
            }
        }

        public void SelectAll()
        {
            cursorIndex = 0;
            selectIndex = Length;
            ClearCursorState();
        }

        public void SelectNone()
        {
            selectIndex = cursorIndex;
            ClearCursorState();
        }

        public void SelectCurrentWord()
        {
            ClearCursorState();
            selectIndex = cursorIndex;
            int n = Length;
            if (n == 0)
                return;
            if (cursorIndex >= n)
                cursorIndex = n - 1;
            if (selectIndex >= n)
                selectIndex -= 1;
            if (cursorIndex < selectIndex)
            {
                cursorIndex = FindEndOfClassification(cursorIndex, -1);
                selectIndex = FindEndOfClassification(selectIndex, 1);
            }
            else
            {
                cursorIndex = FindEndOfClassification(cursorIndex, 1);
                selectIndex = FindEndOfClassification(selectIndex, -1);
            }
            justSelected = true;
        }

        public void SelectCurrentParagraph()
        {
            ClearCursorState();
            int n = Length;
            if (cursorIndex < n)
            {
                int next = NextLineFeedFrom(cursorIndex);
                cursorIndex = next >= 0 ? next + 1 : n;
            }
            if (selectIndex != 0)
                selectIndex = LastLineFeedAtOrBefore(selectIndex - 1) + 1;
        }

        // --- Editing ----------------------------------------------------------------------

        public bool DeleteSelection()
        {
            int n = Length;
            cursorIndex = Clamp(cursorIndex, n);
            selectIndex = Clamp(selectIndex, n);
            if (cursorIndex == selectIndex)
                return false;
            int min = Min;
            int max = Max;
            Text = Text.Substring(0, min) + Text.Substring(max);
            cursorIndex = selectIndex = min;
            ClearCursorState();
            return true;
        }

        public void ReplaceSelection(string replace)
        {
            DeleteSelection();
            if (replace == null)
                replace = "";
            Text = Text.Insert(cursorIndex, replace);
            cursorIndex = selectIndex = cursorIndex + replace.Length;
            ClearCursorState();
            textHeightMayHaveChanged = true;
        }

        public void Insert(char c)
        {
            ReplaceSelection(c.ToString());
        }

        public bool Delete()
        {
            if (HasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursorIndex >= Length)
                return false;
            Text = Text.Remove(cursorIndex, 1);
            return true;
        }

        public bool Backspace()
        {
            if (HasSelection)
            {
                DeleteSelection();
                return true;
            }
            if (cursorIndex <= 0)
                return false;
            Text = Text.Remove(cursorIndex - 1, 1);
            cursorIndex = selectIndex = cursorIndex - 1;
            ClearCursorState();
            return true;
        }

        public bool DeleteWordBack()
        {
            if (HasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindEndOfPreviousWord(cursorIndex);
            if (p == cursorIndex)
                return false;
            Text = Text.Remove(p, cursorIndex - p);
            cursorIndex = selectIndex = p;
            return true;
        }

        public bool DeleteWordForward()
        {
            if (HasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = FindStartOfNextWord(cursorIndex);
            if (cursorIndex >= Length)
                return false;
            Text = Text.Remove(cursorIndex, p - cursorIndex);
            return true;
        }

        public bool DeleteLineBack()
        {
            if (HasSelection)
            {
                DeleteSelection();
                return true;
            }
            int p = cursorIndex > 0 ? LastLineFeedAtOrBefore(cursorIndex - 1) + 1 : 0;
            if (p == cursorIndex)
                return false;
            Text = Text.Remove(p, cursorIndex - p);
            cursorIndex = selectIndex = p;
            return true;
        }

        // A password field gives nothing to the clipboard.
        public bool Cut()
        {
            if (isPassword)
                return false;
            Copy();
            return DeleteSelection();
        }

        public void Copy()
        {
            if (cursorIndex == selectIndex || isPassword)
                return;
            GUIUtility.systemCopyBuffer = SelectedText;
        }

        // A single-line field takes the clipboard without line breaks.
        public bool Paste()
        {
            string pasted = GUIUtility.systemCopyBuffer;
            if (string.IsNullOrEmpty(pasted))
                return false;
            if (!multiline)
                pasted = ReplaceNewlinesWithSpaces(pasted);
            ReplaceSelection(pasted);
            return true;
        }

        public void MoveSelectionToAltCursor()
        {
            if (altCursorIndex == -1)
                return;
            int p = altCursorIndex;
            string moved = SelectedText;
            Text = Text.Insert(p, moved);
            if (p < cursorIndex)
            {
                cursorIndex += moved.Length;
                selectIndex += moved.Length;
            }
            DeleteSelection();
            cursorIndex = selectIndex = p;
            ClearCursorState();
        }

        static string ReplaceNewlinesWithSpaces(string value)
        {
            value = value.Replace("\r\n", " ");
            value = value.Replace('\n', ' ');
            value = value.Replace('\r', ' ');
            return value;
        }
    }
}
