using System;
using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // The text entry control. Its label, caret and selection drawing and its
    // pointer placement live with the text graphic (InputFieldLabel); this part
    // holds the data, the content presets and validation, the editing
    // commands and the on-screen keyboard hand-off.
    public partial class InputField : Selectable, ISubmitHandler, IPointerClickHandler, IUpdateSelectedHandler, ICanvasElement
    {
        public enum TextContentType
        {
            Plain = 0,
            Autocorrect = 1,
            WholeNumber = 2,
            Decimal = 3,
            LettersAndDigits = 4,
            PersonName = 5,
            Email = 6,
            Secret = 7,
            SecretDigits = 8,
            UserDefined = 9,
        }

        public enum TextInputMode
        {
            Plain = 0,
            Autocorrect = 1,
            Secret = 2,
        }

        public enum CharacterFilter
        {
            None = 0,
            WholeNumber = 1,
            Decimal = 2,
            LettersAndDigits = 3,
            PersonName = 4,
            Email = 5,
        }

        public enum LineMode
        {
            OneLine = 0,
            WrapSubmit = 1,
            WrapNewline = 2,
        }

        public enum KeyResult
        {
            KeepEditing = 0,
            EndEditing = 1,
        }

        [Serializable]
        public class InputSubmitEvent : OrvixEvent<string>
        {
        }

        [Serializable]
        public class InputChangeEvent : OrvixEvent<string>
        {
        }

        // The character to insert, or 0 to reject it.
        public delegate char CharacterValidatorFn(string text, int charIndex, char addedChar);

        // The strings validation admits once or at all.
        const string kDecimalSeparator = ".";
        const string kApostrophe = "'";
        const string kEmailSpecialCharacters = "!#$%&'*+-/=?^_`{|}~";

        // One platform keyboard for all fields: opening it for one replaces it for every field.
        static TouchScreenKeyboard s_Keyboard;
        static readonly char[] s_WordSeparators = { ' ', '.', ',' };

        // The text graphic that shows the text; a Text (see InputFieldLabel).
        [SerializeField] Graphic m_TextGraphic;
        [SerializeField] Graphic m_PlaceholderGraphic; // enabled exactly while the text is empty
        [SerializeField] InputSubmitEvent m_OnEditEnded;
        [SerializeField] InputChangeEvent m_OnTextChanged;
        CharacterValidatorFn m_CharacterValidator;
        [SerializeField] string m_Text;
        TextGenerator m_InputGenerator; // made on first use
        string m_TextAtStart;           // restored on cancel
        [SerializeField] TextContentType m_ContentKind = TextContentType.Plain;
        [SerializeField] TextInputMode m_EntryMode = TextInputMode.Plain;
        [SerializeField] char m_MaskCharacter;
        [SerializeField] int m_KeyboardKind;
        [SerializeField] LineMode m_LineMode = LineMode.OneLine;
        [SerializeField] bool m_HideKeyboardInput;
        [SerializeField] CharacterFilter m_CharacterFilter = CharacterFilter.None;
        [SerializeField] int m_MaxLength; // 0 or less: none
        [SerializeField] Color m_HighlightColor;
        [SerializeField] float m_BlinkRate; // toggles per second; 0 or less: steady
        int m_CaretPosition;  // where typing inserts; one end of the selection
        int m_SelectPosition; // the other end
        bool m_Focused;
        bool m_ActivateNextUpdate;
        bool m_EditCancelled;
        bool m_FocusTransitionDone; // keeps the highlighted look while focused
        Event m_ProcessingEvent;    // filled by each pop, made on first use

        public InputField()
        {
            m_MaskCharacter = '*';
            m_OnEditEnded = new InputSubmitEvent();
            m_OnTextChanged = new InputChangeEvent();
            m_HighlightColor = new Color(168f / 255f, 206f / 255f, 255f / 255f, 192f / 255f);
            m_Text = string.Empty;
            m_BlinkRate = 1.7f;
            m_TextAtStart = string.Empty;
        }

        // --- Properties -----------------------------------------------------------------

        // Only the platforms with a keyboard that can hide its own text field honour the setting.
        public bool hideKeyboardInput
        {
            get
            {
                switch ((int)Application.platform)
                {
                    case 8:
                    case 11:
                    case 22:
                        return m_HideKeyboardInput;
                    default:
                        return true;
                }
            }
            set { SetIfChanged.SetValue(ref m_HideKeyboardInput, value); }
        }

        public string text
        {
            get
            {
                if (s_Keyboard != null && s_Keyboard.active && !editsInPlace)
                    return s_Keyboard.text;
                return m_Text;
            }
            set { ReplaceText(value); }
        }

        // The keyboard open for editing, shared by every field; or none.
        protected static TouchScreenKeyboard keyboard { get { return s_Keyboard; } }

        public bool isEditing { get { return m_Focused; } }
        public bool editCancelled { get { return m_EditCancelled; } }
        public bool isMultiLine { get { return m_LineMode == LineMode.WrapSubmit || m_LineMode == LineMode.WrapNewline; } }

        public float blinkRate
        {
            get { return m_BlinkRate; }
            set
            {
                if (SetIfChanged.SetValue(ref m_BlinkRate, value) && m_Focused)
                    RestartBlink();
            }
        }

        public Graphic placeholderGraphic
        {
            get { return m_PlaceholderGraphic; }
            set { SetIfChanged.SetReference(ref m_PlaceholderGraphic, value); }
        }

        public Color highlightColor
        {
            get { return m_HighlightColor; }
            set { SetIfChanged.SetColor(ref m_HighlightColor, value); }
        }

        public InputSubmitEvent onEditEnded
        {
            get { return m_OnEditEnded; }
            set { SetIfChanged.SetReference(ref m_OnEditEnded, value); }
        }

        public InputChangeEvent onTextChanged
        {
            get { return m_OnTextChanged; }
            set { SetIfChanged.SetReference(ref m_OnTextChanged, value); }
        }

        public CharacterValidatorFn characterValidator
        {
            get { return m_CharacterValidator; }
            set { SetIfChanged.SetReference(ref m_CharacterValidator, value); }
        }

        // A longer text already there is not cut.
        public int maxLength
        {
            get { return m_MaxLength; }
            set { SetIfChanged.SetValue(ref m_MaxLength, value); }
        }

        public TextContentType contentKind
        {
            get { return m_ContentKind; }
            set
            {
                if (SetIfChanged.SetValue(ref m_ContentKind, value))
                    ApplyContentPreset();
            }
        }

        public LineMode lineMode
        {
            get { return m_LineMode; }
            set
            {
                if (SetIfChanged.SetValue(ref m_LineMode, value) && m_ContentKind != TextContentType.Plain &&
                    m_ContentKind != TextContentType.Autocorrect)
                    contentKind = TextContentType.UserDefined;
            }
        }

        public TextInputMode entryMode
        {
            get { return m_EntryMode; }
            set { if (SetIfChanged.SetValue(ref m_EntryMode, value)) FallBackToUserDefined(); }
        }

        public TouchScreenKeyboardType keyboardKind
        {
            get { return (TouchScreenKeyboardType)m_KeyboardKind; }
            set { if (SetIfChanged.SetValue(ref m_KeyboardKind, (int)value)) FallBackToUserDefined(); }
        }

        public CharacterFilter characterFilter
        {
            get { return m_CharacterFilter; }
            set { if (SetIfChanged.SetValue(ref m_CharacterFilter, value)) FallBackToUserDefined(); }
        }

        public char maskCharacter
        {
            get { return m_MaskCharacter; }
            set { SetIfChanged.SetValue(ref m_MaskCharacter, value); }
        }

        public TextGenerator inputTextGenerator
        {
            get
            {
                if (m_InputGenerator == null)
                    m_InputGenerator = new TextGenerator();
                return m_InputGenerator;
            }
        }

        // Positions counted with the input method's composition string; the
        // setters clamp to the text.
        protected int caretIndexWithComposition
        {
            get { return m_CaretPosition + Input.compositionString.Length; }
            set { m_CaretPosition = value; ClampPositions(); }
        }

        protected int selectIndexWithComposition
        {
            get { return m_SelectPosition + Input.compositionString.Length; }
            set { m_SelectPosition = value; ClampPositions(); }
        }

        protected bool hasSelectedRange { get { return caretIndexWithComposition != selectIndexWithComposition; } }

        void ClampPositions()
        {
            int length = text.Length;
            m_CaretPosition = Mathf.Clamp(m_CaretPosition, 0, length);
            m_SelectPosition = Mathf.Clamp(m_SelectPosition, 0, length);
        }

        void FallBackToUserDefined()
        {
            if (m_ContentKind != TextContentType.UserDefined)
                contentKind = TextContentType.UserDefined;
        }

        // The preset writes the fields directly, so it never falls back itself.
        void ApplyContentPreset()
        {
            switch (m_ContentKind)
            {
                case TextContentType.Plain:
                    SetPreset(m_LineMode, TextInputMode.Plain, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case TextContentType.Autocorrect:
                    SetPreset(m_LineMode, TextInputMode.Autocorrect, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case TextContentType.WholeNumber:
                    SetPreset(LineMode.OneLine, TextInputMode.Plain, TouchScreenKeyboardType.NumberPad, CharacterFilter.WholeNumber);
                    break;
                case TextContentType.Decimal:
                    SetPreset(LineMode.OneLine, TextInputMode.Plain, TouchScreenKeyboardType.NumbersAndPunctuation,
                              CharacterFilter.Decimal);
                    break;
                case TextContentType.LettersAndDigits:
                    SetPreset(LineMode.OneLine, TextInputMode.Plain, TouchScreenKeyboardType.ASCIICapable,
                              CharacterFilter.LettersAndDigits);
                    break;
                case TextContentType.PersonName:
                    SetPreset(LineMode.OneLine, TextInputMode.Plain, TouchScreenKeyboardType.Default, CharacterFilter.PersonName);
                    break;
                case TextContentType.Email:
                    SetPreset(LineMode.OneLine, TextInputMode.Plain, TouchScreenKeyboardType.EmailAddress, CharacterFilter.Email);
                    break;
                case TextContentType.Secret:
                    SetPreset(LineMode.OneLine, TextInputMode.Secret, TouchScreenKeyboardType.Default, CharacterFilter.None);
                    break;
                case TextContentType.SecretDigits:
                    SetPreset(LineMode.OneLine, TextInputMode.Secret, TouchScreenKeyboardType.NumberPad, CharacterFilter.WholeNumber);
                    break;
            }
        }

        void SetPreset(LineMode line, TextInputMode mode, TouchScreenKeyboardType keyboard, CharacterFilter filter)
        {
            m_LineMode = line;
            m_EntryMode = mode;
            m_KeyboardKind = (int)keyboard;
            m_CharacterFilter = filter;
        }

        // A caret past the new end takes the select end with it, so nothing
        // stays selected; otherwise both positions are kept within the text:
        // a select position left past the end would make a later deletion
        // address characters that are gone.
        void ReplaceText(string value)
        {
            if (value == text)
                return;
            m_Text = value ?? string.Empty;
            if (s_Keyboard != null)
                s_Keyboard.text = m_Text;
            if (m_CaretPosition > m_Text.Length)
                m_CaretPosition = m_SelectPosition = m_Text.Length;
            ClampPositions();
            NotifyChangedAndRefresh();
        }

        // --- Validation -----------------------------------------------------------------

        // The character to insert at pos, or 0 when the filter rejects it.
        protected char FilterCharacter(string text, int pos, char ch)
        {
            if (m_CharacterFilter == CharacterFilter.None || !enabled)
                return ch;
            return FilterCharacter(m_CharacterFilter, text, pos, ch);
        }

        public static char FilterCharacter(CharacterFilter filter, string text, int pos, char ch)
        {
            switch (filter)
            {
                case CharacterFilter.None:
                    return ch;
                case CharacterFilter.WholeNumber:
                case CharacterFilter.Decimal:
                    if (pos == 0 && text.Length > 0 && text[0] == '-')
                        return '\0';
                    if (ch >= '0' && ch <= '9')
                        return ch;
                    if (ch == '-' && pos == 0)
                        return ch;
                    if (ch == '.' && filter == CharacterFilter.Decimal && !text.Contains(kDecimalSeparator))
                        return ch;
                    return '\0';
                case CharacterFilter.LettersAndDigits:
                    return IsAsciiLetterOrDigit(ch) ? ch : '\0';
                case CharacterFilter.PersonName:
                    return FilterPersonName(text, pos, ch);
                case CharacterFilter.Email:
                    return FilterEmail(text, pos, ch);
            }
            return '\0';
        }

        static bool IsAsciiLetterOrDigit(char ch)
        {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
        }

        // The neighbours of an insertion: the character at pos itself and the
        // one after it, clamped into the text.
        static void Neighbours(string text, int pos, out char prev, out char next)
        {
            if (text.Length == 0)
            {
                prev = ' ';
                next = '\n';
                return;
            }
            prev = text[Mathf.Clamp(pos, 0, text.Length - 1)];
            next = text[Mathf.Clamp(pos + 1, 0, text.Length - 1)];
        }

        static char FilterPersonName(string text, int pos, char ch)
        {
            char prev, next;
            Neighbours(text, pos, out prev, out next);
            if (char.IsLetter(ch))
            {
                if (char.IsLower(ch) && prev == ' ')
                    return char.ToUpper(ch);
                if (char.IsUpper(ch) && prev != ' ' && prev != '\'')
                    return char.ToLower(ch);
                return ch;
            }
            if (ch == '\'')
                return prev != ' ' && prev != '\'' && next != '\'' && !text.Contains(kApostrophe) ? ch : '\0';
            if (ch == ' ')
                return prev != ' ' && prev != '\'' && next != ' ' && next != '\'' ? ch : '\0';
            return '\0';
        }

        static char FilterEmail(string text, int pos, char ch)
        {
            if (IsAsciiLetterOrDigit(ch))
                return ch;
            if (ch == '@' && text.IndexOf('@') == -1)
                return ch;
            if (kEmailSpecialCharacters.IndexOf(ch) != -1)
                return ch;
            if (ch == '.')
            {
                char prev, next;
                Neighbours(text, pos, out prev, out next);
                if (prev != '.' && next != '.')
                    return ch;
            }
            return '\0';
        }

        char Validate(string current, int pos, char ch)
        {
            if (m_CharacterValidator != null)
                return m_CharacterValidator(current, pos, ch);
            if (m_CharacterFilter != CharacterFilter.None)
                return FilterCharacter(current, pos, ch);
            return ch;
        }

        // --- Editing ----------------------------------------------------------------------

        // Keys are applied in place only where no on-screen keyboard owns the text.
        protected virtual bool editsInPlace { get { return !TouchScreenKeyboard.isSupported; } }

        // Control characters, line breaks and tabs in the string are dropped.
        public virtual void TypeString(string input)
        {
            if (!editsInPlace || input == null)
                return;
            for (int i = 0; i < input.Length; ++i)
            {
                if (input[i] >= ' ')
                    TypeCharacter(input[i]);
            }
        }

        public virtual void TypeCharacter(char input)
        {
            if (!editsInPlace)
                return;
            input = Validate(text, caretIndexWithComposition, input);
            if (input != '\0')
                Insert(input);
        }

        void Insert(char c)
        {
            DeleteSelection();
            if (m_MaxLength > 0 && text.Length >= m_MaxLength)
                return;
            m_Text = text.Insert(m_CaretPosition, c.ToString());
            int after = caretIndexWithComposition + 1;
            caretIndexWithComposition = after;
            selectIndexWithComposition = after;
            NotifyTextChanged();
        }

        void DeleteSelection()
        {
            if (m_CaretPosition == m_SelectPosition)
                return;
            int low = Mathf.Min(m_CaretPosition, m_SelectPosition);
            int high = Mathf.Max(m_CaretPosition, m_SelectPosition);
            m_Text = text.Substring(0, low) + text.Substring(high);
            if (m_CaretPosition < m_SelectPosition)
                m_SelectPosition = m_CaretPosition;
            else
                m_CaretPosition = m_SelectPosition;
        }

        protected void Backspace()
        {
            if (hasSelectedRange)
            {
                DeleteSelection();
            }
            else
            {
                if (m_CaretPosition <= 0)
                    return;
                m_Text = text.Remove(m_CaretPosition - 1, 1);
                int before = m_CaretPosition - 1;
                caretIndexWithComposition = before;
                selectIndexWithComposition = before;
            }
            NotifyChangedAndRefresh();
        }

        protected void ForwardDelete()
        {
            if (hasSelectedRange)
            {
                DeleteSelection();
            }
            else
            {
                if (m_CaretPosition >= text.Length)
                    return;
                m_Text = text.Remove(m_CaretPosition, 1);
            }
            NotifyChangedAndRefresh();
        }

        protected void SelectWholeText()
        {
            caretIndexWithComposition = text.Length;
            selectIndexWithComposition = 0;
        }

        protected void JumpToStart(bool shift)
        {
            JumpTo(0, shift);
        }

        protected void JumpToEnd(bool shift)
        {
            JumpTo(text.Length, shift);
        }

        void JumpTo(int position, bool shift)
        {
            if (shift)
            {
                selectIndexWithComposition = position;
            }
            else
            {
                caretIndexWithComposition = position;
                selectIndexWithComposition = caretIndexWithComposition;
            }
            RefreshLabel();
        }

        protected void MoveRight(bool shift, bool word)
        {
            if (hasSelectedRange && !shift)
            {
                int larger = Mathf.Max(m_CaretPosition, m_SelectPosition);
                caretIndexWithComposition = larger;
                selectIndexWithComposition = larger;
                return;
            }
            int target = word ? NextWordStart() : selectIndexWithComposition + 1;
            if (!shift)
                caretIndexWithComposition = target;
            selectIndexWithComposition = target;
        }

        protected void MoveLeft(bool shift, bool word)
        {
            if (hasSelectedRange && !shift)
            {
                int smaller = Mathf.Min(m_CaretPosition, m_SelectPosition);
                caretIndexWithComposition = smaller;
                selectIndexWithComposition = smaller;
                return;
            }
            int target = word ? PreviousWordStart() : selectIndexWithComposition - 1;
            if (!shift)
                caretIndexWithComposition = target;
            selectIndexWithComposition = target;
        }

        protected void MoveDown(bool shift, bool goToLast)
        {
            if (hasSelectedRange && !shift)
            {
                int larger = Mathf.Max(m_CaretPosition, m_SelectPosition);
                caretIndexWithComposition = larger;
                selectIndexWithComposition = larger;
            }
            int target = isMultiLine ? LineDownPosition(selectIndexWithComposition, goToLast) : text.Length;
            selectIndexWithComposition = target;
            if (!shift)
                caretIndexWithComposition = target;
        }

        protected void MoveUp(bool shift, bool goToFirst)
        {
            if (hasSelectedRange && !shift)
            {
                int smaller = Mathf.Min(m_CaretPosition, m_SelectPosition);
                caretIndexWithComposition = smaller;
                selectIndexWithComposition = smaller;
            }
            int target = isMultiLine ? LineUpPosition(selectIndexWithComposition, goToFirst) : 0;
            selectIndexWithComposition = target;
            if (!shift)
                caretIndexWithComposition = target;
        }

        int NextWordStart()
        {
            int from = selectIndexWithComposition + 1;
            string current = text;
            if (from >= current.Length)
                return current.Length;
            int found = current.IndexOfAny(s_WordSeparators, from);
            return found == -1 ? current.Length : found + 1;
        }

        int PreviousWordStart()
        {
            int from = selectIndexWithComposition - 2;
            if (from < 0)
                return 0;
            int found = text.LastIndexOfAny(s_WordSeparators, from);
            return found == -1 ? 0 : found + 1;
        }

        // --- Line geometry of the field's own generator ------------------------------------

        protected int CharacterLineOf(int p)
        {
            if (!isMultiLine)
                return 0;
            IList<UILineInfo> lines = inputTextGenerator.lines;
            for (int i = 0; i < lines.Count - 1; ++i)
            {
                if (lines[i + 1].firstCharacterIndex > p)
                    return i;
            }
            return Mathf.Max(0, lines.Count - 1);
        }

        protected int LineStartOf(int line)
        {
            IList<UILineInfo> lines = inputTextGenerator.lines;
            if (lines.Count == 0)
                return 0;
            return lines[Mathf.Clamp(line, 0, lines.Count - 1)].firstCharacterIndex;
        }

        protected int LineEndOf(int line)
        {
            line = Mathf.Max(line, 0);
            IList<UILineInfo> lines = inputTextGenerator.lines;
            if (line + 1 < lines.Count)
                return lines[line + 1].firstCharacterIndex;
            return inputTextGenerator.visibleCharacterCount;
        }

        int LineUpPosition(int p, bool goToFirst)
        {
            TextGenerator g = inputTextGenerator;
            if (p >= g.visibleCharacterCount)
                return 0;
            int line = CharacterLineOf(p);
            if (line - 1 < 0)
                return goToFirst ? 0 : p;
            IList<UICharInfo> characters = g.characters;
            int end = LineStartOf(line) - 1;
            for (int i = LineStartOf(line - 1); i < end; ++i)
            {
                if (characters[i].cursorPosition.x >= characters[p].cursorPosition.x)
                    return i;
            }
            return end;
        }

        int LineDownPosition(int p, bool goToLast)
        {
            TextGenerator g = inputTextGenerator;
            if (p >= g.visibleCharacterCount)
                return text.Length;
            int line = CharacterLineOf(p);
            if (line + 1 >= g.lineCount)
                return goToLast ? text.Length : p;
            IList<UICharInfo> characters = g.characters;
            int end = LineEndOf(line + 1);
            for (int i = LineStartOf(line + 1); i < end; ++i)
            {
                if (characters[i].cursorPosition.x >= characters[p].cursorPosition.x)
                    return i;
            }
            return end;
        }

        // --- Keys ---------------------------------------------------------------------------

        // The frame's queued events; the label is refreshed once after them.
        public virtual void HandleUpdateSelected(BaseEventData eventData)
        {
            if (!m_Focused)
                return;
            if (m_ProcessingEvent == null)
                m_ProcessingEvent = new Event();
            bool consumed = false;
            while (Event.PopEvent(m_ProcessingEvent))
            {
                if (m_ProcessingEvent.rawType != EventType.KeyDown)
                    continue;
                consumed = true;
                if (HandleKeyDown(m_ProcessingEvent) == KeyResult.EndEditing)
                {
                    DeactivateEditing();
                    break;
                }
            }
            if (consumed)
                RefreshLabel();
            if (eventData != null)
                eventData.Use();
        }

        public void ApplyEvent(Event e)
        {
            if (e != null)
                HandleKeyDown(e);
        }

        protected KeyResult HandleKeyDown(Event e)
        {
            EventModifiers modifiers = e.modifiers;
            int platform = (int)Application.platform;
            EventModifiers commandBit = platform == 0 || platform == 1 || platform == 3 ? EventModifiers.Command
                                                                                        : EventModifiers.Control;
            bool command = (modifiers & commandBit) != 0;
            bool shift = (modifiers & EventModifiers.Shift) != 0;
            switch ((int)e.keyCode)
            {
                case 8:
                    Backspace();
                    return KeyResult.KeepEditing;
                case 127:
                    ForwardDelete();
                    return KeyResult.KeepEditing;
                case 278:
                    JumpToStart(shift);
                    return KeyResult.KeepEditing;
                case 279:
                    JumpToEnd(shift);
                    return KeyResult.KeepEditing;
                case 97:
                    if (!command)
                        break;
                    SelectWholeText();
                    return KeyResult.KeepEditing;
                case 99:
                    if (!command)
                        break;
                    CopySelection();
                    return KeyResult.KeepEditing;
                case 118:
                    if (!command)
                        break;
                    TypeString(systemClipboard);
                    return KeyResult.KeepEditing;
                case 120:
                    if (!command)
                        break;
                    CutSelection();
                    return KeyResult.KeepEditing;
                case 276:
                    MoveLeft(shift, command);
                    return KeyResult.KeepEditing;
                case 275:
                    MoveRight(shift, command);
                    return KeyResult.KeepEditing;
                case 273:
                    MoveUp(shift, true);
                    return KeyResult.KeepEditing;
                case 274:
                    MoveDown(shift, true);
                    return KeyResult.KeepEditing;
                case 13:
                case 271:
                    if (m_LineMode != LineMode.WrapNewline)
                        return KeyResult.EndEditing;
                    break;
                case 27:
                    m_EditCancelled = true;
                    return KeyResult.EndEditing;
            }
            TypeKeyCharacter(e.character);
            return KeyResult.KeepEditing;
        }

        void TypeKeyCharacter(char c)
        {
            if (!isMultiLine && c == '\t')
                return;
            if (c == '\r' || c == (char)3)
                c = '\n';
            if (IsValidCharacter(c))
                TypeCharacter(c);
            if (c == '\0' && Input.compositionString.Length > 0)
                RefreshLabel();
        }

        // A key without a character (0) types nothing.
        bool IsValidCharacter(char c)
        {
            if (c == '\0' || c == (char)127)
                return false;
            if (c == '\t' || c == '\n')
                return true;
            Text graphic = m_TextGraphic as Text;
            Font font = graphic != null ? graphic.font : null;
            return font != null && font.HasCharacter(c);
        }

        // A masked text never reaches the clipboard, so a cut there removes nothing either.
        void CopySelection()
        {
            if (m_EntryMode != TextInputMode.Secret)
                systemClipboard = SelectedText();
        }

        void CutSelection()
        {
            if (m_EntryMode == TextInputMode.Secret)
                return;
            systemClipboard = SelectedText();
            DeleteSelection();
            NotifyChangedAndRefresh();
        }

        // The system copy buffer, through a text editor as the GUI's fields use it;
        // read as multi-line so that line breaks reach TypeString, which drops them.
        public static string systemClipboard
        {
            get
            {
                TextEditor editor = new TextEditor();
                editor.multiline = true;
                editor.Paste();
                return editor.content.text ?? string.Empty;
            }
            set
            {
                TextEditor editor = new TextEditor();
                editor.content = new GUIContent(value);
                editor.SelectAll();
                editor.Copy();
            }
        }

        public string SelectedText()
        {
            if (!hasSelectedRange)
                return string.Empty;
            int low = Mathf.Min(m_CaretPosition, m_SelectPosition);
            int high = Mathf.Max(m_CaretPosition, m_SelectPosition);
            return text.Substring(low, high - low);
        }

        protected void NotifyTextChanged()
        {
            if (m_OnTextChanged != null)
                m_OnTextChanged.Invoke(text);
        }

        protected void NotifyEditEnded()
        {
            if (m_OnEditEnded != null)
                m_OnEditEnded.Invoke(m_Text);
        }

        protected void NotifyChangedAndRefresh()
        {
            NotifyTextChanged();
            RefreshLabel();
        }

        // --- Label hooks, filled in beside the text graphic -------------------------------

        // The label is usable when the text graphic is set and has a font.
        bool LabelReady()
        {
            if (m_TextGraphic == null)
                return false;
            bool ready = true;
            CheckLabelFont(ref ready);
            return ready;
        }

        partial void CheckLabelFont(ref bool ready);
        partial void RefreshLabelText();
        partial void RestartBlinkOnLabel();
        partial void ShowCaretNowOnLabel();
        partial void MarkCaretDirtyOnLabel();
        partial void CopyPlacementToCaret();
        partial void ClearCaretDrawing();
        partial void PlaceCaretAtPointer(PointerEventData eventData);

        protected void RefreshLabel()
        {
            RefreshLabelText();
        }

        void RestartBlink()
        {
            RestartBlinkOnLabel();
        }

        // --- Focus and the on-screen keyboard -------------------------------------------

        public void ActivateEditing()
        {
            if (!LabelReady() || !IsActive() || !CanInteract())
                return;
            if (m_Focused && s_Keyboard != null && !s_Keyboard.active)
            {
                s_Keyboard.active = true;
                s_Keyboard.text = m_Text;
            }
            m_ActivateNextUpdate = true;
        }

        void ActivateNow()
        {
            EventSystem current = EventSystem.current;
            if (current != null && current.selection != gameObject)
                current.SelectObject(gameObject, current.GetSharedEventData());
            if (!editsInPlace)
            {
                TouchScreenKeyboard.hideInput = hideKeyboardInput;
                bool secret = m_EntryMode == TextInputMode.Secret;
                s_Keyboard = TouchScreenKeyboard.Open(m_Text, keyboardKind, !secret && m_EntryMode == TextInputMode.Autocorrect,
                                                      isMultiLine, secret);
            }
            else
            {
                Input.imeCompositionMode = IMECompositionMode.On;
                SelectWholeText();
            }
            m_Focused = true;
            m_TextAtStart = text;
            m_EditCancelled = false;
            ShowCaretNowOnLabel();
            RefreshLabel();
        }

        public void DeactivateEditing()
        {
            DeactivateEditing(false);
        }

        // While the field is being disabled it no longer counts as active; the
        // edit must still end there, or the keyboard would stay open for a
        // field that is gone and the edit would never be reported.
        void DeactivateEditing(bool disabling)
        {
            if (!m_Focused)
                return;
            m_FocusTransitionDone = false;
            m_Focused = false;
            if (m_TextGraphic != null && (disabling || IsActive()) && CanInteract())
            {
                if (m_EditCancelled)
                    text = m_TextAtStart;
                if (s_Keyboard != null)
                {
                    s_Keyboard.active = false;
                    s_Keyboard = null;
                }
                m_SelectPosition = 0;
                m_CaretPosition = 0;
                NotifyEditEnded();
                Input.imeCompositionMode = IMECompositionMode.Auto;
            }
            MarkCaretDirtyOnLabel();
        }

        // Activation waits for this update, so the event that asked for it finishes first.
        protected virtual void LateUpdate()
        {
            if (m_ActivateNextUpdate)
            {
                if (!m_Focused)
                {
                    ActivateNow();
                    m_ActivateNextUpdate = false;
                    return;
                }
                m_ActivateNextUpdate = false;
            }
            if (editsInPlace || !m_Focused)
                return;
            CopyPlacementToCaret();
            if (s_Keyboard == null || !s_Keyboard.active)
            {
                if (s_Keyboard != null && s_Keyboard.wasCanceled)
                    m_EditCancelled = true;
                HandleDeselect(null);
                return;
            }
            if (MirrorKeyboardText(s_Keyboard.text))
                return;
            if (s_Keyboard.done)
            {
                if (s_Keyboard.wasCanceled)
                    m_EditCancelled = true;
                HandleDeselect(null);
            }
        }

        // Copies the keyboard's text in through validation and the length
        // limit; true when a Return ended the edit.
        bool MirrorKeyboardText(string value)
        {
            value = value ?? string.Empty;
            if (m_Text == value)
                return false;
            m_Text = string.Empty;
            for (int i = 0; i < value.Length; ++i)
            {
                char c = value[i];
                if (c == '\r' || c == (char)3)
                    c = '\n';
                c = Validate(m_Text, m_Text.Length, c);
                if (m_LineMode == LineMode.WrapSubmit && c == '\n')
                {
                    s_Keyboard.text = m_Text;
                    HandleDeselect(null);
                    return true;
                }
                if (c != '\0')
                    m_Text += c;
            }
            if (m_MaxLength > 0 && m_Text.Length > m_MaxLength)
                m_Text = m_Text.Substring(0, m_MaxLength);
            selectIndexWithComposition = m_Text.Length;
            caretIndexWithComposition = m_Text.Length;
            if (m_Text != value)
                s_Keyboard.text = m_Text;
            NotifyChangedAndRefresh();
            return false;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_Text == null)
                m_Text = string.Empty;
            EnableLabel();
        }

        protected override void OnDisable()
        {
            DeactivateEditing(true);
            DisableLabel();
            CanvasRebuildRegistry.UnregisterFromRebuild(this);
            ClearCaretDrawing();
            base.OnDisable();
        }

        partial void EnableLabel();
        partial void DisableLabel();

        public override void HandleSelect(BaseEventData eventData)
        {
            base.HandleSelect(eventData);
            ActivateEditing();
        }

        // Without event data when the keyboard closed.
        public override void HandleDeselect(BaseEventData eventData)
        {
            DeactivateEditing();
            base.HandleDeselect(eventData);
        }

        public virtual void HandleSubmit(BaseEventData eventData)
        {
            if (IsActive() && CanInteract() && !m_Focused)
                m_ActivateNextUpdate = true;
        }

        public virtual void HandlePointerClick(PointerEventData eventData)
        {
            if (eventData.button == PointerButton.Left)
                ActivateEditing();
        }

        bool DragAllowed(PointerEventData eventData)
        {
            return IsActive() && CanInteract() && eventData.button == PointerButton.Left && m_TextGraphic != null &&
                   s_Keyboard == null;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!DragAllowed(eventData))
                return;
            EventSystem current = EventSystem.current;
            if (current != null)
                current.SelectObject(gameObject, eventData);
            bool wasEditing = m_Focused;
            base.HandlePointerDown(eventData);
            if (!editsInPlace && (s_Keyboard == null || !s_Keyboard.active))
            {
                HandleSelect(eventData);
                return;
            }
            // A first press only focuses; later presses place the caret.
            if (wasEditing)
                PlaceCaretAtPointer(eventData);
            RefreshLabel();
            eventData.Use();
        }

        // A pressed field keeps the highlighted look while it stays focused.
        protected override void TransitionTo(VisualState state, bool instant)
        {
            if (m_FocusTransitionDone)
                state = VisualState.Highlighted;
            else if (state == VisualState.Pressed)
                m_FocusTransitionDone = true;
            base.TransitionTo(state, instant);
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
            if (phase == CanvasRebuildPhase.RenderLate)
                UpdateCaretGeometry();
        }

        partial void UpdateCaretGeometryOnLabel();

        protected void UpdateCaretGeometry()
        {
            UpdateCaretGeometryOnLabel();
        }
    }
}
