using System;
using System.Collections.Generic;

namespace OrvixEngine
{
    // The editing state behind one text field: the text, a cursor and a
    // selection anchor, and the operations that move them, select, delete,
    // cut, copy and paste. Everything measured in pixels (lines as drawn,
    // mouse positions, scrolling) is asked of the style.
    public class TextEditor
    {
        public enum DoubleClickSnapping : byte
        {
            Words = 0,
            Paragraphs = 1
        }

        enum CharacterType
        {
            LetterLike = 0,
            Symbol = 1,
            WhiteSpace = 3
        }

        // Each operation names the method of the same name; 8, 9, 24 and 25
        // have none.
        public enum TextEditOp
        {
            MoveLeft = 0,
            MoveRight = 1,
            MoveUp = 2,
            MoveDown = 3,
            MoveLineStart = 4,
            MoveLineEnd = 5,
            MoveTextStart = 6,
            MoveTextEnd = 7,
            MoveVisualLineStart = 10,
            MoveVisualLineEnd = 11,
            MoveWordLeft = 12,
            MoveWordRight = 13,
            MoveParagraphForward = 14,
            MoveParagraphBackward = 15,
            MoveToNextWordStart = 16,
            MoveToPreviousWordEnd = 17,
            SelectLeft = 18,
            SelectRight = 19,
            SelectUp = 20,
            SelectDown = 21,
            SelectToTextStart = 22,
            SelectToTextEnd = 23,
            ExtendToVisualLineStart = 26,
            ExtendToVisualLineEnd = 27,
            SelectToVisualLineStart = 28,
            SelectToVisualLineEnd = 29,
            SelectWordLeft = 30,
            SelectWordRight = 31,
            SelectToPreviousWordEnd = 32,
            SelectToNextWordStart = 33,
            SelectParagraphBackward = 34,
            SelectParagraphForward = 35,
            Delete = 36,
            Backspace = 37,
            DeleteWordBack = 38,
            DeleteWordForward = 39,
            DeleteLineBack = 40,
            Cut = 41,
            Copy = 42,
            Paste = 43,
            SelectAll = 44,
            SelectNone = 45
        }

        static Dictionary<Event, TextEditOp> keyActions;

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
        bool dragSelectsWholeUnits;
        int dragStartIndex;
        DoubleClickSnapping dragSnapping;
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
            UpdateScrollOffset();
        }

        public void SetDragSelectsWholeUnits(bool on)
        {
            dragSelectsWholeUnits = on;
            dragStartIndex = cursorIndex;
        }

        public void SetDragSnapping(DoubleClickSnapping mode)
        {
            dragSnapping = mode;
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

        public bool IsOverSelection(Vector2 cursorPosition)
        {
            int i = IndexAt(cursorPosition + scrollOffset);
            return i > Min && i < Max;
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

        int VisualLineStart(int i)
        {
            Vector2 q = PixelOf(i);
            q.x = 0;
            return IndexAt(q);
        }

        int VisualLineEnd(int i)
        {
            Vector2 q = PixelOf(i);
            q.x += 5000;
            return IndexAt(q);
        }

        // Index of the last line feed at or before p; -1 when none.
        int LastLineFeedAtOrBefore(int p)
        {
            if (p < 0 || Length == 0)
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
        }

        // Vertical moves measure afresh: one pixel above the cursor is the
        // line above, a line height and a little more below it the next.
        public void MoveUp()
        {
            cursorIndex = selectIndex = Max;
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1;
            cursorIndex = selectIndex = IndexAt(graphicalCursorPos);
            if (cursorIndex <= 0)
                ClearCursorState();
            UpdateScrollOffset();
        }

        public void MoveDown()
        {
            cursorIndex = selectIndex = Min;
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5;
            cursorIndex = selectIndex = IndexAt(graphicalCursorPos);
            if (cursorIndex == Length)
                ClearCursorState();
            UpdateScrollOffset();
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
            UpdateScrollOffset();
        }

        public void MoveLineEnd()
        {
            int p = Max;
            int found = NextLineFeedFrom(p);
            if (found >= 0)
            {
                cursorIndex = selectIndex = found;
                return;
            }
            cursorIndex = selectIndex = Length;
            UpdateScrollOffset();
        }

        public void MoveTextStart()
        {
            cursorIndex = selectIndex = 0;
            UpdateScrollOffset();
        }

        public void MoveTextEnd()
        {
            cursorIndex = selectIndex = Length;
            UpdateScrollOffset();
        }

        public void MoveVisualLineStart()
        {
            cursorIndex = selectIndex = VisualLineStart(Min);
            UpdateScrollOffset();
        }

        public void MoveVisualLineEnd()
        {
            cursorIndex = selectIndex = VisualLineEnd(Max);
            UpdateScrollOffset();
        }

        public void MoveWordLeft()
        {
            cursorIndex = selectIndex = FindPrevSeparator(Min);
            UpdateScrollOffset();
        }

        public void MoveWordRight()
        {
            cursorIndex = selectIndex = FindNextSeparator(Max);
            ClearCursorState();
            UpdateScrollOffset();
        }

        public void MoveParagraphForward()
        {
            cursorIndex = Max;
            if (cursorIndex < Length)
            {
                int next = NextLineFeedFrom(cursorIndex + 1);
                cursorIndex = selectIndex = next >= 0 ? next : Length;
            }
            UpdateScrollOffset();
        }

        public void MoveParagraphBackward()
        {
            cursorIndex = Min;
            if (cursorIndex >= 2)
                cursorIndex = selectIndex = LastLineFeedAtOrBefore(cursorIndex - 2) + 1;
            else
                cursorIndex = selectIndex = 0;
            UpdateScrollOffset();
        }

        public void MoveToNextWordStart()
        {
            ClearCursorState();
            if (HasSelection)
                MoveRight();
            else
            {
                cursorIndex = selectIndex = FindStartOfNextWord(cursorIndex);
                UpdateScrollOffset();
            }
        }

        public void MoveToPreviousWordEnd()
        {
            ClearCursorState();
            if (HasSelection)
                MoveLeft();
            else
            {
                cursorIndex = selectIndex = FindEndOfPreviousWord(cursorIndex);
                UpdateScrollOffset();
            }
        }

        // --- Selection --------------------------------------------------------------------

        public void SelectLeft()
        {
            if (justSelected && cursorIndex > selectIndex)
                Swap();
            justSelected = false;
            cursorIndex = Math.Max(cursorIndex - 1, 0);
            UpdateScrollOffset();
        }

        public void SelectRight()
        {
            if (justSelected && cursorIndex < selectIndex)
                Swap();
            justSelected = false;
            cursorIndex = Math.Min(cursorIndex + 1, Length);
            UpdateScrollOffset();
        }

        public void SelectUp()
        {
            GrabGraphicalCursorPos();
            graphicalCursorPos.y -= 1;
            cursorIndex = IndexAt(graphicalCursorPos);
            UpdateScrollOffset();
        }

        public void SelectDown()
        {
            GrabGraphicalCursorPos();
            graphicalCursorPos.y += style.lineHeight + 5;
            cursorIndex = IndexAt(graphicalCursorPos);
            UpdateScrollOffset();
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
            UpdateScrollOffset();
        }

        public void SelectToTextEnd()
        {
            cursorIndex = Length;
            UpdateScrollOffset();
        }

        public void ExtendToVisualLineStart()
        {
            ExtendToVisualLine(false);
        }

        public void ExtendToVisualLineEnd()
        {
            ExtendToVisualLine(true);
        }

        // Unless the cursor is already on that side of the anchor, the
        // selection grows from the anchor's line and the old cursor becomes
        // the anchor.
        void ExtendToVisualLine(bool toEnd)
        {
            ClearCursorState();
            if (toEnd ? cursorIndex > selectIndex : cursorIndex < selectIndex)
                cursorIndex = toEnd ? VisualLineEnd(cursorIndex) : VisualLineStart(cursorIndex);
            else
            {
                int old = cursorIndex;
                cursorIndex = toEnd ? VisualLineEnd(selectIndex) : VisualLineStart(selectIndex);
                selectIndex = old;
            }
            UpdateScrollOffset();
        }

        public void SelectToVisualLineStart()
        {
            ClearCursorState();
            cursorIndex = VisualLineStart(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectToVisualLineEnd()
        {
            ClearCursorState();
            cursorIndex = VisualLineEnd(cursorIndex);
            UpdateScrollOffset();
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
            else
                UpdateScrollOffset();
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
            else
                UpdateScrollOffset();
        }

        public void SelectToPreviousWordEnd()
        {
            ClearCursorState();
            cursorIndex = FindEndOfPreviousWord(cursorIndex);
            UpdateScrollOffset();
        }

        public void SelectToNextWordStart()
        {
            ClearCursorState();
            cursorIndex = FindStartOfNextWord(cursorIndex);
            UpdateScrollOffset();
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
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
            UpdateScrollOffset();
        }

        // --- Mouse positions ---------------------------------------------------------------
        // Points are in the field's coordinates; the scroll offset turns them
        // into the text's.

        public void MoveCursorToPosition(Vector2 cursorPosition)
        {
            selectIndex = IndexAt(cursorPosition + scrollOffset);
            Event current = Event.current;
            if (current == null || !current.shift)
                cursorIndex = selectIndex;
            SyncFocusAndClamp();
            UpdateScrollOffset();
        }

        public void MoveAltCursorToPosition(Vector2 cursorPosition)
        {
            altCursorIndex = IndexAt(cursorPosition + scrollOffset);
            SyncFocusAndClamp();
            UpdateScrollOffset();
        }

        // A drag that selects whole units keeps the unit it started in
        // selected and grows by words or paragraphs towards the mouse.
        public void SelectToPosition(Vector2 cursorPosition)
        {
            int i = IndexAt(cursorPosition + scrollOffset);
            int n = Length;
            if (!dragSelectsWholeUnits)
                cursorIndex = i;
            else if (dragSnapping == DoubleClickSnapping.Words)
            {
                if (i < dragStartIndex)
                {
                    cursorIndex = FindEndOfClassification(i, -1);
                    selectIndex = FindEndOfClassification(dragStartIndex, 1);
                }
                else
                {
                    cursorIndex = FindEndOfClassification(Math.Min(i, n - 1), 1);
                    selectIndex = FindEndOfClassification(dragStartIndex - 1, -1);
                }
            }
            else if (i < dragStartIndex)
            {
                cursorIndex = i < 1 ? 0 : LastLineFeedAtOrBefore(i - 2) + 1;
                selectIndex = LastLineFeedAtOrBefore(dragStartIndex);
            }
            else
            {
                int next = i < n ? NextLineFeedFrom(i + 1) : -1;
                cursorIndex = next >= 0 ? next + 1 : n;
                selectIndex = LastLineFeedAtOrBefore(dragStartIndex - 2) + 1;
            }
            // A drag from the text's very start finds no unit before it.
            cursorIndex = Clamp(cursorIndex, n);
            selectIndex = Clamp(selectIndex, n);
            UpdateScrollOffset();
        }

        // --- Keyboard ---------------------------------------------------------------------

        // Caps Lock never keeps a binding from matching.
        public bool HandleKeyEvent(Event e)
        {
            InitKeyActions();
            if (e == null)
                return false;
            EventModifiers kept = e.modifiers;
            e.modifiers &= ~EventModifiers.CapsLock;
            TextEditOp op;
            if (keyActions.TryGetValue(e, out op))
            {
                PerformOperation(op);
                e.modifiers = kept;
                UpdateScrollOffset();
                return true;
            }
            e.modifiers = kept;
            return false;
        }

        // Returns whether the text changed.
        public bool PerformOperation(TextEditOp operation)
        {
            switch (operation)
            {
                case TextEditOp.MoveLeft: MoveLeft(); break;
                case TextEditOp.MoveRight: MoveRight(); break;
                case TextEditOp.MoveUp: MoveUp(); break;
                case TextEditOp.MoveDown: MoveDown(); break;
                case TextEditOp.MoveLineStart: MoveLineStart(); break;
                case TextEditOp.MoveLineEnd: MoveLineEnd(); break;
                case TextEditOp.MoveTextStart: MoveTextStart(); break;
                case TextEditOp.MoveTextEnd: MoveTextEnd(); break;
                case TextEditOp.MoveVisualLineStart: MoveVisualLineStart(); break;
                case TextEditOp.MoveVisualLineEnd: MoveVisualLineEnd(); break;
                case TextEditOp.MoveWordLeft: MoveWordLeft(); break;
                case TextEditOp.MoveWordRight: MoveWordRight(); break;
                case TextEditOp.MoveParagraphForward: MoveParagraphForward(); break;
                case TextEditOp.MoveParagraphBackward: MoveParagraphBackward(); break;
                case TextEditOp.MoveToNextWordStart: MoveToNextWordStart(); break;
                case TextEditOp.MoveToPreviousWordEnd: MoveToPreviousWordEnd(); break;
                case TextEditOp.SelectLeft: SelectLeft(); break;
                case TextEditOp.SelectRight: SelectRight(); break;
                case TextEditOp.SelectUp: SelectUp(); break;
                case TextEditOp.SelectDown: SelectDown(); break;
                case TextEditOp.SelectToTextStart: SelectToTextStart(); break;
                case TextEditOp.SelectToTextEnd: SelectToTextEnd(); break;
                case TextEditOp.ExtendToVisualLineStart: ExtendToVisualLineStart(); break;
                case TextEditOp.ExtendToVisualLineEnd: ExtendToVisualLineEnd(); break;
                case TextEditOp.SelectToVisualLineStart: SelectToVisualLineStart(); break;
                case TextEditOp.SelectToVisualLineEnd: SelectToVisualLineEnd(); break;
                case TextEditOp.SelectWordLeft: SelectWordLeft(); break;
                case TextEditOp.SelectWordRight: SelectWordRight(); break;
                case TextEditOp.SelectToPreviousWordEnd: SelectToPreviousWordEnd(); break;
                case TextEditOp.SelectToNextWordStart: SelectToNextWordStart(); break;
                case TextEditOp.SelectParagraphBackward: SelectParagraphBackward(); break;
                case TextEditOp.SelectParagraphForward: SelectParagraphForward(); break;
                case TextEditOp.Delete: return Delete();
                case TextEditOp.Backspace: return Backspace();
                case TextEditOp.DeleteWordBack: return DeleteWordBack();
                case TextEditOp.DeleteWordForward: return DeleteWordForward();
                case TextEditOp.DeleteLineBack: return DeleteLineBack();
                case TextEditOp.Cut: return Cut();
                case TextEditOp.Copy: Copy(); break;
                case TextEditOp.Paste: return Paste();
                case TextEditOp.SelectAll: SelectAll(); break;
                case TextEditOp.SelectNone: SelectNone(); break;
                default:
                    Debug.Log("Unimplemented text edit operation: " + operation);
                    break;
            }
            return false;
        }

        static void MapKey(string key, TextEditOp action)
        {
            keyActions[Event.KeyboardEvent(key)] = action;
        }

        // Key descriptions: "&" alt, "^" control, "%" command, "#" shift.
        static void InitKeyActions()
        {
            if (keyActions != null)
                return;
            keyActions = new Dictionary<Event, TextEditOp>();

            MapKey("left", TextEditOp.MoveLeft);
            MapKey("right", TextEditOp.MoveRight);
            MapKey("up", TextEditOp.MoveUp);
            MapKey("down", TextEditOp.MoveDown);
            MapKey("#left", TextEditOp.SelectLeft);
            MapKey("#right", TextEditOp.SelectRight);
            MapKey("#up", TextEditOp.SelectUp);
            MapKey("#down", TextEditOp.SelectDown);
            MapKey("delete", TextEditOp.Delete);
            MapKey("backspace", TextEditOp.Backspace);
            MapKey("#backspace", TextEditOp.Backspace);

            int platform = (int)Application.platform;
            if (platform == 0 || platform == 1 || platform == 3 || platform == 4)
            {
                // Command-key desktops.
                MapKey("^left", TextEditOp.MoveVisualLineStart);
                MapKey("^right", TextEditOp.MoveVisualLineEnd);
                MapKey("&left", TextEditOp.MoveWordLeft);
                MapKey("&right", TextEditOp.MoveWordRight);
                MapKey("&up", TextEditOp.MoveParagraphBackward);
                MapKey("&down", TextEditOp.MoveParagraphForward);
                MapKey("%left", TextEditOp.MoveVisualLineStart);
                MapKey("%right", TextEditOp.MoveVisualLineEnd);
                MapKey("%up", TextEditOp.MoveTextStart);
                MapKey("%down", TextEditOp.MoveTextEnd);
                MapKey("#home", TextEditOp.SelectToTextStart);
                MapKey("#end", TextEditOp.SelectToTextEnd);
                MapKey("#^left", TextEditOp.ExtendToVisualLineStart);
                MapKey("#^right", TextEditOp.ExtendToVisualLineEnd);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#&left", TextEditOp.SelectWordLeft);
                MapKey("#&right", TextEditOp.SelectWordRight);
                MapKey("#&up", TextEditOp.SelectParagraphBackward);
                MapKey("#&down", TextEditOp.SelectParagraphForward);
                MapKey("#%left", TextEditOp.ExtendToVisualLineStart);
                MapKey("#%right", TextEditOp.ExtendToVisualLineEnd);
                MapKey("#%up", TextEditOp.SelectToTextStart);
                MapKey("#%down", TextEditOp.SelectToTextEnd);
                MapKey("%a", TextEditOp.SelectAll);
                MapKey("%x", TextEditOp.Cut);
                MapKey("%c", TextEditOp.Copy);
                MapKey("%v", TextEditOp.Paste);
                MapKey("^d", TextEditOp.Delete);
                MapKey("^h", TextEditOp.Backspace);
                MapKey("^b", TextEditOp.MoveLeft);
                MapKey("^f", TextEditOp.MoveRight);
                MapKey("^a", TextEditOp.MoveLineStart);
                MapKey("^e", TextEditOp.MoveLineEnd);
                MapKey("&delete", TextEditOp.DeleteWordForward);
                MapKey("&backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
            }
            else
            {
                // Control-key systems, this device among them.
                MapKey("home", TextEditOp.MoveVisualLineStart);
                MapKey("end", TextEditOp.MoveVisualLineEnd);
                MapKey("%left", TextEditOp.MoveWordLeft);
                MapKey("%right", TextEditOp.MoveWordRight);
                MapKey("%up", TextEditOp.MoveParagraphBackward);
                MapKey("%down", TextEditOp.MoveParagraphForward);
                MapKey("^left", TextEditOp.MoveToPreviousWordEnd);
                MapKey("^right", TextEditOp.MoveToNextWordStart);
                MapKey("^up", TextEditOp.MoveParagraphBackward);
                MapKey("^down", TextEditOp.MoveParagraphForward);
                MapKey("#^left", TextEditOp.SelectToPreviousWordEnd);
                MapKey("#^right", TextEditOp.SelectToNextWordStart);
                MapKey("#^up", TextEditOp.SelectParagraphBackward);
                MapKey("#^down", TextEditOp.SelectParagraphForward);
                MapKey("#home", TextEditOp.SelectToVisualLineStart);
                MapKey("#end", TextEditOp.SelectToVisualLineEnd);
                MapKey("^delete", TextEditOp.DeleteWordForward);
                MapKey("^backspace", TextEditOp.DeleteWordBack);
                MapKey("%backspace", TextEditOp.DeleteLineBack);
                MapKey("^a", TextEditOp.SelectAll);
                MapKey("^x", TextEditOp.Cut);
                MapKey("^c", TextEditOp.Copy);
                MapKey("^v", TextEditOp.Paste);
                MapKey("#delete", TextEditOp.Cut);
                MapKey("^insert", TextEditOp.Copy);
                MapKey("#insert", TextEditOp.Paste);
            }
        }

        // --- Scrolling and drawing --------------------------------------------------------

        // Scrolls just enough to keep the cursor inside the padded field.
        public void UpdateScrollOffset()
        {
            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursorIndex);
            RectOffset padding = style.padding;
            Rect r = padding.Remove(position);
            float lineHeight = style.lineHeight;
            Vector2 contentSize = new Vector2(style.CalcSize(content).x, style.CalcHeight(content, position.width));

            if (contentSize.x < position.width)
                scrollOffset.x = 0;
            else
            {
                if (scrollOffset.x + r.width < graphicalCursorPos.x + 1)
                    scrollOffset.x = graphicalCursorPos.x - r.width;
                if (graphicalCursorPos.x < scrollOffset.x + padding.left)
                    scrollOffset.x = graphicalCursorPos.x - padding.left;
            }

            if (contentSize.y < r.height)
                scrollOffset.y = 0;
            else
            {
                if (scrollOffset.y + r.height + padding.top < graphicalCursorPos.y + lineHeight)
                    scrollOffset.y = graphicalCursorPos.y - r.height - padding.top + lineHeight;
                if (graphicalCursorPos.y < scrollOffset.y + padding.top)
                    scrollOffset.y = graphicalCursorPos.y - padding.top;
            }
            if (scrollOffset.y > 0 && contentSize.y - scrollOffset.y < r.height)
                scrollOffset.y = contentSize.y - r.height - padding.top - padding.bottom;
            if (scrollOffset.y < 0)
                scrollOffset.y = 0;
        }

        public void UpdateScrollOffsetIfNeeded()
        {
            if (!textHeightMayHaveChanged)
                return;
            UpdateScrollOffset();
            textHeightMayHaveChanged = false;
        }

        // Draws newText scrolled to the cursor, with the selection, or the
        // input method's pending composition in its place.
        public void DrawCursor(string newText)
        {
            string kept = Text;
            if (newText == null)
                newText = "";
            string composition = Input.compositionString;
            int cursor = Clamp(cursorIndex, newText.Length);
            int cursorAt = cursor;
            bool composing = !string.IsNullOrEmpty(composition);
            if (composing)
            {
                int rest = Clamp(selectIndex, newText.Length);
                content.text = newText.Substring(0, cursor) + composition + newText.Substring(rest);
                cursorAt = cursor + composition.Length;
            }
            else
                content.text = newText;

            graphicalCursorPos = style.GetCursorPixelPosition(new Rect(0, 0, position.width, position.height), content, cursorAt);
            UpdateScrollOffset();

            Vector2 contentOffset = style.contentOffset;
            style.contentOffset = contentOffset - scrollOffset;
            style.Internal_clipOffset = scrollOffset;
            Input.compositionCursorPos =
                graphicalCursorPos + new Vector2(position.x, position.y + style.lineHeight) - scrollOffset;
            if (composing)
                style.DrawWithTextSelection(position, content, controlID, cursor, cursor + composition.Length, true);
            else
                style.DrawWithTextSelection(position, content, controlID, cursorIndex, selectIndex, false);
            if (altCursorIndex != -1)
                style.DrawCursor(position, content, controlID, altCursorIndex);

            style.contentOffset = contentOffset;
            style.Internal_clipOffset = Vector2.zero;
            content.text = kept;
        }

        // Always measures afresh: the flag ends cleared, so no vertical move
        // reuses a position from before the text or the field changed.
        public void GrabGraphicalCursorPos()
        {
            if (!hasGraphicalCursorPos)
            {
                graphicalCursorPos = PixelOf(cursorIndex);
                graphicalSelectCursorPos = PixelOf(selectIndex);
                hasGraphicalCursorPos = false;
            }
        }

        Vector2 PixelOf(int index)
        {
            return style.GetCursorPixelPosition(position, content, index);
        }

        int IndexAt(Vector2 pixel)
        {
            return style.GetCursorStringIndex(position, content, pixel);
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
