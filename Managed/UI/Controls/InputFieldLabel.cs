using System.Collections;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // The input field's label, caret and selection drawing and its pointer
    // placement: everything that reads the text graphic's font and layout.
    public partial class InputField : IBeginDragHandler, IDragHandler, IEndDragHandler
    {
        const string kCaretSuffix = " Input Caret";
        const int kCaretHideFlags = 52;

        RectTransform m_CaretRect;
        UIVertex[] m_CaretVertices;           // made once, reused
        CanvasRenderer m_CaretRenderer;
        readonly List<UIVertex> m_CaretVertexList = new List<UIVertex>(); // cleared after each upload
        Coroutine m_BlinkCoroutine;
        Coroutine m_DragCoroutine;
        bool m_UpdatingDrag;
        bool m_DragOutOfBounds;
        bool m_CaretVisible;
        float m_BlinkStartTime;
        int m_DrawStart;
        int m_DrawEnd;

        public Text textGraphic
        {
            get { return m_TextGraphic as Text; }
            set { SetIfChanged.SetReference(ref m_TextGraphic, value); }
        }

        Text label { get { return m_TextGraphic as Text; } }

        partial void CheckLabelFont(ref bool ready)
        {
            ready = label != null && label.font != null;
        }

        partial void EnableLabel()
        {
            m_DrawStart = 0;
            m_DrawEnd = m_Text.Length;
            if (m_TextGraphic == null)
                return;
            m_TextGraphic.AddVerticesDirtyListener(MarkCaretDirty);
            m_TextGraphic.AddVerticesDirtyListener(RefreshLabel);
            RefreshLabel();
        }

        partial void DisableLabel()
        {
            if (m_TextGraphic == null)
                return;
            m_TextGraphic.RemoveVerticesDirtyListener(MarkCaretDirty);
            m_TextGraphic.RemoveVerticesDirtyListener(RefreshLabel);
        }

        partial void ClearCaretDrawing()
        {
            if (m_CaretRenderer != null)
                m_CaretRenderer.SetVertices(null, 0);
        }

        void MarkCaretDirty()
        {
            CanvasRebuildRegistry.RegisterForGraphicRebuild(this);
        }

        partial void MarkCaretDirtyOnLabel()
        {
            MarkCaretDirty();
        }

        partial void ShowCaretNowOnLabel()
        {
            ShowCaretNow();
        }

        partial void RestartBlinkOnLabel()
        {
            m_BlinkStartTime = Time.unscaledTime;
            StartBlinking();
        }

        partial void RefreshLabelText()
        {
            Text graphic = label;
            if (graphic == null || graphic.font == null)
                return;
            string full = text;
            string composition = Input.compositionString;
            if (composition.Length > 0)
                full = full.Substring(0, m_CaretPosition) + composition + full.Substring(m_CaretPosition);
            string shown = m_EntryMode == TextInputMode.Secret ? new string(m_MaskCharacter, full.Length) : full;
            bool empty = string.IsNullOrEmpty(full);
            if (m_PlaceholderGraphic != null)
                m_PlaceholderGraphic.enabled = empty;
            if (!m_Focused)
            {
                m_DrawStart = 0;
                m_DrawEnd = m_Text.Length;
            }
            if (!empty)
            {
                Vector2 extents = graphic.rectTransform.rect.size;
                TextGenerationSettings settings = graphic.BuildSettings(extents);
                settings.generateOutOfBounds = true;
                inputTextGenerator.Populate(shown, settings);
                FitDrawWindow(selectIndexWithComposition);
                shown = shown.Substring(m_DrawStart, Mathf.Min(m_DrawEnd, shown.Length) - m_DrawStart);
                ShowCaretNow();
            }
            graphic.text = shown;
            MarkCaretDirty();
        }

        void FitDrawWindow(int p)
        {
            TextGenerator g = inputTextGenerator;
            Vector2 extents = g.rectExtents.size;
            IList<UILineInfo> lines = g.lines;
            if (isMultiLine)
            {
                int line = CharacterLineOf(p);
                int budget = (int)extents.y;
                if (m_DrawEnd <= p)
                {
                    m_DrawEnd = LineEndOf(line);
                    for (int i = line; i >= 0 && i < lines.Count; --i)
                    {
                        budget -= lines[i].height;
                        if (budget < 0)
                            break;
                        m_DrawStart = LineStartOf(i);
                    }
                    return;
                }
                if (m_DrawStart > p)
                    m_DrawStart = LineStartOf(line);
                int startLine = CharacterLineOf(m_DrawStart);
                int endLine = startLine;
                m_DrawEnd = LineEndOf(endLine);
                budget -= lines[endLine].height;
                while (true)
                {
                    if (endLine < lines.Count - 1)
                    {
                        ++endLine;
                        if (budget < lines[endLine].height)
                            break;
                        m_DrawEnd = LineEndOf(endLine);
                        budget -= lines[endLine].height;
                    }
                    else if (startLine > 0)
                    {
                        --startLine;
                        if (budget < lines[startLine].height)
                            break;
                        m_DrawStart = LineStartOf(startLine);
                        budget -= lines[startLine].height;
                    }
                    else
                    {
                        break;
                    }
                }
                return;
            }
            IList<UICharInfo> characters = g.characters;
            int visible = g.visibleCharacterCount;
            float width = extents.x;
            if (m_DrawEnd <= p)
            {
                m_DrawEnd = Mathf.Min(p, visible);
                m_DrawStart = 0;
                for (int i = m_DrawEnd; i > 0; --i)
                {
                    width -= characters[i - 1].advanceWidth;
                    if (width < 0)
                    {
                        m_DrawStart = i;
                        break;
                    }
                }
                return;
            }
            if (m_DrawStart > p)
                m_DrawStart = p;
            m_DrawEnd = visible;
            for (int i = m_DrawStart; i < visible; ++i)
            {
                width -= characters[i].advanceWidth;
                if (width < 0)
                {
                    m_DrawEnd = i;
                    break;
                }
            }
        }

        protected bool SelectionInWindow()
        {
            return caretIndexWithComposition >= m_DrawStart && caretIndexWithComposition <= m_DrawEnd &&
                   selectIndexWithComposition >= m_DrawStart && selectIndexWithComposition <= m_DrawEnd;
        }

        // --- Caret and selection geometry ---------------------------------------------------

        partial void UpdateCaretGeometryOnLabel()
        {
            if (!hideKeyboardInput)
                return;
            if (m_CaretRenderer == null && m_TextGraphic != null)
            {
                GameObject caret = new GameObject(transform.name + kCaretSuffix, typeof(RectTransform));
                caret.hideFlags = (HideFlags)kCaretHideFlags;
                caret.transform.SetParent(m_TextGraphic.transform.parent);
                caret.transform.SetAsFirstSibling();
                caret.layer = gameObject.layer;
                m_CaretRect = caret.GetComponent<RectTransform>();
                m_CaretRenderer = caret.AddComponent<CanvasRenderer>();
                m_CaretRenderer.SetMaterial(Graphic.defaultGraphicMaterial, null);
                caret.AddComponent<LayoutHints>().excludeFromLayout = true;
                CopyPlacementToCaret();
            }
            if (m_CaretRenderer == null)
                return;
            FillCaretVertices();
            if (m_CaretVertexList.Count == 0)
                m_CaretRenderer.SetVertices(null, 0);
            else
                m_CaretRenderer.SetVertices(m_CaretVertexList);
            m_CaretVertexList.Clear();
        }

        partial void CopyPlacementToCaret()
        {
            if (m_TextGraphic == null || m_CaretRect == null)
                return;
            RectTransform source = m_TextGraphic.rectTransform;
            if (source.localPosition != m_CaretRect.localPosition || source.localRotation != m_CaretRect.localRotation ||
                source.localScale != m_CaretRect.localScale || source.anchorMin != m_CaretRect.anchorMin ||
                source.anchorMax != m_CaretRect.anchorMax || source.anchoredPosition != m_CaretRect.anchoredPosition ||
                source.sizeDelta != m_CaretRect.sizeDelta || source.pivot != m_CaretRect.pivot)
            {
                m_CaretRect.localPosition = source.localPosition;
                m_CaretRect.localRotation = source.localRotation;
                m_CaretRect.localScale = source.localScale;
                m_CaretRect.anchorMin = source.anchorMin;
                m_CaretRect.anchorMax = source.anchorMax;
                m_CaretRect.anchoredPosition = source.anchoredPosition;
                m_CaretRect.sizeDelta = source.sizeDelta;
                m_CaretRect.pivot = source.pivot;
            }
        }

        void FillCaretVertices()
        {
            Text graphic = label;
            if (!m_Focused || graphic == null)
                return;
            Rect rect = graphic.rectTransform.rect;
            Vector2 pivot = Text.AnchorPivot(graphic.alignment);
            Vector2 reference = new Vector2(Mathf.Lerp(rect.xMin, rect.xMax, pivot.x), Mathf.Lerp(rect.yMin, rect.yMax, pivot.y));
            Vector2 rounded = graphic.PixelAdjustPoint(reference);
            Vector2 offset = rounded - reference + new Vector2(rect.width * pivot.x, rect.height * pivot.y);
            offset.x -= Mathf.Floor(0.5f + offset.x);
            offset.y -= Mathf.Floor(0.5f + offset.y);
            if (!hasSelectedRange)
                DrawCaret(graphic, rect, offset);
            else
                DrawHighlight(graphic, rect, offset);
        }

        float LinesHeightBefore(TextGenerator generator, int line)
        {
            IList<UILineInfo> lines = generator.lines;
            float height = 0f;
            for (int i = 0; i < line && i < lines.Count; ++i)
                height += lines[i].height;
            return height;
        }

        void AppendQuad(UIVertex template, float x0, float y0, float x1, float y1, Vector2 offset)
        {
            Vector2[] corners = { new Vector2(x0, y0), new Vector2(x1, y0), new Vector2(x1, y1), new Vector2(x0, y1) };
            for (int i = 0; i < 4; ++i)
            {
                UIVertex v = template;
                v.position = new Vector3(corners[i].x + offset.x, corners[i].y + offset.y, 0f);
                m_CaretVertexList.Add(v);
            }
        }

        void DrawCaret(Text graphic, Rect rect, Vector2 offset)
        {
            if (!m_CaretVisible)
                return;
            if (m_CaretVertices == null)
            {
                m_CaretVertices = new UIVertex[4];
                for (int i = 0; i < 4; ++i)
                {
                    m_CaretVertices[i] = UIVertex.defaultVertex;
                    m_CaretVertices[i].color = graphic.color;
                    m_CaretVertices[i].uv0 = Vector2.zero;
                }
            }
            TextGenerator generator = graphic.generator;
            if (generator == null)
                return;
            float pixelsPerUnit = graphic.pixelDensity;
            float height = graphic.fontSize;
            if (graphic.shrinkToFit)
                height = generator.fontSizeUsedForBestFit / pixelsPerUnit;
            int index = Mathf.Max(0, caretIndexWithComposition - m_DrawStart);
            IList<UICharInfo> characters = generator.characters;
            float x = 0f;
            if ((index < generator.visibleCharacterCount + 1 || index == 0) && index < characters.Count)
                x = characters[index].cursorPosition.x;
            x /= pixelsPerUnit;
            if (x > rect.xMax)
                x = rect.xMax;
            float top = rect.yMax - LinesHeightBefore(generator, CharacterLineOf(index)) / pixelsPerUnit;
            AppendQuad(m_CaretVertices[0], x, top - height, x + 1f, top, offset);
            Input.compositionCursorPos = new Vector2(x, Screen.height - top);
        }

        void DrawHighlight(Text graphic, Rect rect, Vector2 offset)
        {
            int start = Mathf.Max(0, caretIndexWithComposition - m_DrawStart);
            int end = Mathf.Max(0, selectIndexWithComposition - m_DrawStart);
            if (start > end)
            {
                int swap = start;
                start = end;
                end = swap;
            }
            end -= 1;
            TextGenerator generator = graphic.generator;
            if (generator == null)
                return;
            float pixelsPerUnit = graphic.pixelDensity;
            int line = CharacterLineOf(start);
            float height = graphic.fontSize;
            if (graphic.shrinkToFit)
                height = generator.fontSizeUsedForBestFit / pixelsPerUnit;
            if (m_InputGenerator != null && m_InputGenerator.lineCount > 0)
                height = m_InputGenerator.lines[0].height;
            if (graphic.shrinkToFit && m_InputGenerator != null)
                height = m_InputGenerator.fontSizeUsedForBestFit;
            int nextLineStart = LineEndOf(line);
            UIVertex template = UIVertex.defaultVertex;
            template.uv0 = Vector2.zero;
            template.color = m_HighlightColor;
            IList<UICharInfo> characters = generator.characters;
            int visible = generator.visibleCharacterCount;
            for (int i = start; i <= end && i < visible; ++i)
            {
                if (i + 1 != nextLineStart && i != end)
                    continue;
                float x0 = characters[start].cursorPosition.x / pixelsPerUnit;
                float top = rect.yMax - LinesHeightBefore(generator, line) / pixelsPerUnit;
                float x1 = (characters[i].cursorPosition.x + characters[i].advanceWidth) / pixelsPerUnit;
                float bottom = top - height / pixelsPerUnit;
                if (x1 > rect.xMax || x1 < rect.xMin)
                    x1 = rect.xMax;
                AppendQuad(template, x0, bottom, x1, top, offset);
                start = i + 1;
                ++line;
                nextLineStart = LineEndOf(line);
            }
        }

        // --- Blinking -------------------------------------------------------------------

        void ShowCaretNow()
        {
            if (!m_Focused)
                return;
            m_CaretVisible = true;
            m_BlinkStartTime = Time.unscaledTime;
            StartBlinking();
        }

        void StartBlinking()
        {
            if (!m_Focused)
                return;
            if (!(m_BlinkRate > 0f))
            {
                m_CaretVisible = true;
                return;
            }
            if (m_BlinkCoroutine == null)
                m_BlinkCoroutine = StartCoroutine(Blink());
        }

        IEnumerator Blink()
        {
            m_CaretVisible = true;
            yield return null;
            while (m_Focused && m_BlinkRate > 0f)
            {
                if (m_BlinkStartTime + 1f / m_BlinkRate < Time.unscaledTime)
                {
                    m_CaretVisible = !m_CaretVisible;
                    m_BlinkStartTime = Time.unscaledTime;
                    UpdateCaretGeometry();
                }
                yield return null;
            }
            m_BlinkCoroutine = null;
        }

        // --- Pointer placement ----------------------------------------------------------

        protected Vector2 ScreenToTextLocal(Vector2 screen)
        {
            Text graphic = label;
            Canvas canvas = graphic.canvas;
            if (canvas == null)
                return screen;
            Vector3 local = Vector3.zero;
            if (canvas.renderMode == RenderMode.ScreenSpaceOverlay)
            {
                local = graphic.transform.InverseTransformPoint(new Vector3(screen.x, screen.y, 0f));
            }
            else if (canvas.worldCamera != null)
            {
                Ray ray = canvas.worldCamera.ScreenPointToRay(screen);
                Plane plane = new Plane(graphic.transform.forward, graphic.transform.position);
                float distance;
                plane.Raycast(ray, out distance);
                local = graphic.transform.InverseTransformPoint(ray.PointAt(distance));
            }
            return new Vector2(local.x, local.y);
        }

        protected int LineIndexAtY(Vector2 p, TextGenerator generator)
        {
            if (!isMultiLine)
                return 0;
            float pixelsPerUnit = label.pixelDensity;
            float top = label.rectTransform.rect.yMax;
            if (p.y > top)
                return -1;
            IList<UILineInfo> lines = generator.lines;
            for (int i = 0; i < lines.Count; ++i)
            {
                float h = lines[i].height / pixelsPerUnit;
                if (top >= p.y && top - h < p.y)
                    return i;
                top -= h;
            }
            return lines.Count;
        }

        protected int CharacterIndexAt(Vector2 p)
        {
            TextGenerator generator = label.generator;
            if (generator == null || generator.lineCount == 0)
                return 0;
            int line = LineIndexAtY(p, generator);
            if (line < 0)
                return 0;
            if (line >= generator.lineCount)
                return generator.visibleCharacterCount;
            float pixelsPerUnit = label.pixelDensity;
            IList<UICharInfo> characters = generator.characters;
            IList<UILineInfo> lines = generator.lines;
            int lineEnd = line + 1 < lines.Count ? lines[line + 1].firstCharacterIndex : generator.visibleCharacterCount;
            for (int i = lines[line].firstCharacterIndex; i < lineEnd && i < generator.visibleCharacterCount; ++i)
            {
                Vector2 c = characters[i].cursorPosition / pixelsPerUnit;
                if (p.x - c.x < c.x + characters[i].advanceWidth / pixelsPerUnit - p.x)
                    return i;
            }
            return lineEnd;
        }

        partial void PlaceCaretAtPointer(PointerEventData eventData)
        {
            int i = CharacterIndexAt(ScreenToTextLocal(eventData.position)) + m_DrawStart;
            caretIndexWithComposition = i;
            selectIndexWithComposition = i;
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (DragAllowed(eventData))
                m_UpdatingDrag = true;
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (DragAllowed(eventData))
                m_UpdatingDrag = false;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!DragAllowed(eventData))
                return;
            Vector2 p;
            RectTransformUtility.ScreenPointToLocalPointInRect(label.rectTransform, eventData.position, eventData.pressEventCamera, out p);
            selectIndexWithComposition = CharacterIndexAt(p) + m_DrawStart;
            MarkCaretDirty();
            m_DragOutOfBounds = !RectTransformUtility.RectangleContainsScreenPoint(label.rectTransform, eventData.position,
                                                                                   eventData.pressEventCamera);
            if (m_DragOutOfBounds && m_DragCoroutine == null)
                m_DragCoroutine = StartCoroutine(DragOutside(eventData));
            eventData.Use();
        }

        IEnumerator DragOutside(PointerEventData eventData)
        {
            while (m_UpdatingDrag && m_DragOutOfBounds)
            {
                Vector2 p;
                RectTransformUtility.ScreenPointToLocalPointInRect(label.rectTransform, eventData.position,
                                                                   eventData.pressEventCamera, out p);
                Rect rect = label.rectTransform.rect;
                if (isMultiLine)
                {
                    if (p.y > rect.yMax)
                        MoveUp(true, true);
                    else if (p.y < rect.yMin)
                        MoveDown(true, true);
                }
                else
                {
                    if (p.x < rect.xMin)
                        MoveLeft(true, false);
                    else if (p.x > rect.xMax)
                        MoveRight(true, false);
                }
                RefreshLabel();
                yield return new WaitForSeconds(isMultiLine ? 0.1f : 0.05f);
            }
            m_DragCoroutine = null;
        }
    }
}
