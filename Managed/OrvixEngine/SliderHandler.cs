using System;

namespace OrvixEngine
{
    // What a slider keeps between events, per control ID.
    internal class SliderDragState
    {
        public float dragStartPos;
        public float dragStartValue;
        public bool isDragging;
    }

    // The clock of held tracks and end buttons; a test may put a clock of
    // its own in source (null reads the system's).
    internal static class LocalClock
    {
        internal static Func<DateTime> source = null;

        public static DateTime now
        {
            get { return source != null ? source() : DateTime.Now; }
        }
    }

    // One slider control for one GUI event: starts a drag on the thumb,
    // moves the value while dragging, pages when the track is held, and
    // returns the new value.
    internal struct SliderHandler
    {
        const float kPageStepFactor = 0.9f;
        const float kMinThumbHitSize = 12;
        const int kFirstPageStepMilliseconds = 250;
        const int kPageStepMilliseconds = 30;

        readonly Rect position;
        readonly float currentValue;
        readonly float size;
        readonly float start;
        readonly float end;
        readonly GUIStyle sliderStyle;
        readonly GUIStyle thumbStyle;
        readonly bool horizontal;
        readonly int controlID;

        public SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle sliderStyle,
                             GUIStyle thumbStyle, bool horizontal, int controlID)
        {
            this.position = position;
            this.currentValue = currentValue;
            this.size = size;
            this.start = start;
            this.end = end;
            this.sliderStyle = sliderStyle;
            this.thumbStyle = thumbStyle;
            this.horizontal = horizontal;
            this.controlID = controlID;
        }

        public float Handle()
        {
            if (sliderStyle == null || thumbStyle == null)
                return currentValue;
            switch (CurrentEventType())
            {
                case EventType.MouseDown:
                    return OnMouseDown();
                case EventType.MouseUp:
                    return OnMouseUp();
                case EventType.MouseDrag:
                    return OnMouseDrag();
                case EventType.Repaint:
                    return OnRepaint();
            }
            return currentValue;
        }

        float OnMouseDown()
        {
            if (!position.Contains(Event.current.mousePosition) || IsEmptySlider())
                return currentValue;
            GUI.pageStepSide = 0;
            GUIUtility.hotControl = controlID;
            Event.current.Use();
            if (ThumbSelectionRect().Contains(Event.current.mousePosition))
            {
                StartDraggingWithValue(ClampedCurrentValue());
                return currentValue;
            }
            GUI.changed = true;
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.nextPageStepTime = LocalClock.now.AddMilliseconds(kFirstPageStepMilliseconds);
                GUI.pageStepSide = CurrentPageStepSide();
                return PageMovementValue();
            }
            float value = ValueForCurrentMousePosition();
            StartDraggingWithValue(value);
            return Clamp(value);
        }

        float OnMouseDrag()
        {
            if (GUIUtility.hotControl != controlID)
                return currentValue;
            SliderDragState state = SliderState();
            if (!state.isDragging)
                return currentValue;
            GUI.changed = true;
            Event.current.Use();
            return Clamp(state.dragStartValue + (MousePosition() - state.dragStartPos) / ValuesPerPixel());
        }

        float OnMouseUp()
        {
            if (GUIUtility.hotControl == controlID)
            {
                Event.current.Use();
                GUIUtility.hotControl = 0;
            }
            return currentValue;
        }

        // Draws the track and thumb; a held page step keeps stepping here.
        float OnRepaint()
        {
            sliderStyle.Draw(position, GUIContent.none, controlID);
            if (!IsEmptySlider())
                thumbStyle.Draw(ThumbRect(), GUIContent.none, controlID);
            if (GUIUtility.hotControl != controlID || !position.Contains(Event.current.mousePosition) || IsEmptySlider())
                return currentValue;
            if (ThumbRect().Contains(Event.current.mousePosition))
            {
                if (GUI.pageStepSide != 0)
                    GUIUtility.hotControl = 0;
                return currentValue;
            }
            GUI.InternalRepaintEditorWindow();
            if (LocalClock.now < GUI.nextPageStepTime || CurrentPageStepSide() != GUI.pageStepSide)
                return currentValue;
            GUI.nextPageStepTime = LocalClock.now.AddMilliseconds(kPageStepMilliseconds);
            if (SupportsPageMovements())
            {
                SliderState().isDragging = false;
                GUI.changed = true;
                return PageMovementValue();
            }
            return ClampedCurrentValue();
        }

        bool IsEmptySlider()
        {
            return start == end;
        }

        bool SupportsPageMovements()
        {
            return size != 0 && GUI.usePageScrollbars;
        }

        float MinValue()
        {
            return Mathf.Min(start, end);
        }

        float MaxValue()
        {
            return Mathf.Max(start, end) - size;
        }

        float Clamp(float value)
        {
            return Mathf.Clamp(value, MinValue(), MaxValue());
        }

        float ClampedCurrentValue()
        {
            return Clamp(currentValue);
        }

        float MousePosition()
        {
            Vector2 mouse = Event.current.mousePosition;
            return horizontal ? mouse.x - position.x : mouse.y - position.y;
        }

        float ThumbSize()
        {
            if (horizontal)
                return thumbStyle.fixedWidth != 0 ? thumbStyle.fixedWidth : thumbStyle.padding.horizontal;
            return thumbStyle.fixedHeight != 0 ? thumbStyle.fixedHeight : thumbStyle.padding.vertical;
        }

        // Pixels per value unit; negative for a reversed slider.
        float ValuesPerPixel()
        {
            if (horizontal)
                return (position.width - sliderStyle.padding.horizontal - ThumbSize()) / (end - start);
            return (position.height - sliderStyle.padding.vertical - ThumbSize()) / (end - start);
        }

        Rect ThumbRect()
        {
            RectOffset p = sliderStyle.padding;
            float vpp = ValuesPerPixel();
            float c = ClampedCurrentValue();
            float t = ThumbSize();
            if (horizontal)
            {
                if (start < end)
                    return new Rect(position.x + p.left + (c - start) * vpp, position.y + p.top, size * vpp + t, position.height - p.vertical);
                return new Rect(position.x + p.left + (c + size - start) * vpp, position.y, size * -vpp + t, position.height);
            }
            if (start < end)
                return new Rect(position.x + p.left, position.y + p.top + (c - start) * vpp, position.width - p.horizontal, size * vpp + t);
            return new Rect(position.x + p.left, position.y + p.top + (c + size - start) * vpp, position.width - p.horizontal, size * -vpp + t);
        }

        // At least 12 pixels each way, grown equally on both sides.
        Rect ThumbSelectionRect()
        {
            Rect r = ThumbRect();
            if (r.width < kMinThumbHitSize)
            {
                r.x -= (kMinThumbHitSize - r.width) / 2;
                r.width = kMinThumbHitSize;
            }
            if (r.height < kMinThumbHitSize)
            {
                r.y -= (kMinThumbHitSize - r.height) / 2;
                r.height = kMinThumbHitSize;
            }
            return r;
        }

        EventType CurrentEventType()
        {
            return Event.current.GetTypeForControl(controlID);
        }

        int CurrentPageStepSide()
        {
            Vector2 mouse = Event.current.mousePosition;
            Rect thumb = ThumbRect();
            return (horizontal ? mouse.x > thumb.x : mouse.y > thumb.y) ? 1 : -1;
        }

        float PageUpMovementBound()
        {
            Rect thumb = ThumbRect();
            return horizontal ? thumb.xMax - position.x : thumb.yMax - position.y;
        }

        float ValueForCurrentMousePosition()
        {
            Rect thumb = ThumbRect();
            float extent = horizontal ? thumb.width : thumb.height;
            return (MousePosition() - extent / 2) / ValuesPerPixel() + start - size / 2;
        }

        float PageMovementValue()
        {
            float sign = start <= end ? 1 : -1;
            if (MousePosition() <= PageUpMovementBound())
                return Clamp(currentValue - size * sign * kPageStepFactor);
            return Clamp(currentValue + size * sign * kPageStepFactor);
        }

        void StartDraggingWithValue(float value)
        {
            SliderDragState state = SliderState();
            state.dragStartPos = MousePosition();
            state.dragStartValue = value;
            state.isDragging = true;
        }

        SliderDragState SliderState()
        {
            return (SliderDragState)GUIUtility.ObtainStateObject(typeof(SliderDragState), controlID);
        }
    }
}
