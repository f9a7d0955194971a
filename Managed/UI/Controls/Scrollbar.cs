using System;
using System.Collections;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // Axis: horizontal for GrowsRight and GrowsLeft; the sense is reversed for
    // GrowsLeft and GrowsDown.
    public enum ScrollbarDirection
    {
        GrowsRight = 0,
        GrowsLeft = 1,
        GrowsUp = 2,
        GrowsDown = 3,
    }

    // A handle sliding in its parent, the track. The value (0 to 1, optionally
    // in steps) places it; the size is its share of the track.
    public class Scrollbar : Selectable, IBeginDragHandler, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [Serializable]
        public class ScrollbarEvent : OrvixEvent<float>
        {
        }

        [SerializeField] RectTransform m_Handle;
        [SerializeField] ScrollbarEvent m_OnScrolled = new ScrollbarEvent();
        RectTransform m_TrackRect;  // the handle's parent, cached
        Coroutine m_RepeatCoroutine;
        [SerializeField] ScrollbarDirection m_GrowDirection = ScrollbarDirection.GrowsRight;
        [SerializeField] float m_Value = 1.0f;      // in [0, 1]
        [SerializeField] float m_HandleSize = 0.2f; // in [0, 1]
        [SerializeField] int m_StepCount;           // 0 or 1: continuous
        Vector2 m_DragOffset = Vector2.zero;         // from the handle's centre
        bool m_HeldWithoutDrag;

        static readonly WaitForEndOfFrame s_EndOfFrame = new WaitForEndOfFrame();

        public RectTransform handle
        {
            get { return m_Handle; }
            set
            {
                if (SetIfChanged.SetReference(ref m_Handle, value))
                {
                    RefreshTrackRect();
                    UpdateVisuals();
                }
            }
        }

        public ScrollbarEvent onScrolled { get { return m_OnScrolled; } set { m_OnScrolled = value; } }

        public ScrollbarDirection growDirection
        {
            get { return m_GrowDirection; }
            set { if (SetIfChanged.SetValue(ref m_GrowDirection, value)) UpdateVisuals(); }
        }

        public float value
        {
            get { return Snapped(m_Value); }
            set { SetValue(value, true); }
        }

        public float handleSize
        {
            get { return m_HandleSize; }
            set { if (SetIfChanged.SetValue(ref m_HandleSize, Mathf.Clamp01(value))) UpdateVisuals(); }
        }

        public int stepCount
        {
            get { return m_StepCount; }
            set
            {
                if (SetIfChanged.SetValue(ref m_StepCount, value))
                {
                    SetValue(m_Value, true);
                    UpdateVisuals();
                }
            }
        }

        public float stepAmount { get { return m_StepCount > 1 ? 1f / (m_StepCount - 1) : 0.1f; } }

        int axis { get { return (m_GrowDirection == ScrollbarDirection.GrowsRight || m_GrowDirection == ScrollbarDirection.GrowsLeft) ? 0 : 1; } }

        bool reversed { get { return m_GrowDirection == ScrollbarDirection.GrowsLeft || m_GrowDirection == ScrollbarDirection.GrowsDown; } }

        float Snapped(float raw)
        {
            if (m_StepCount > 1)
                return Mathf.Round(raw * (m_StepCount - 1)) / (m_StepCount - 1);
            return raw;
        }

        void SetValue(float input, bool notify)
        {
            // Snapped against snapped: a move within one step changes nothing anyone sees.
            float old = Snapped(m_Value);
            m_Value = Mathf.Clamp01(input);
            if (old == Snapped(m_Value))
                return;
            UpdateVisuals();
            if (notify)
                m_OnScrolled.Invoke(Snapped(m_Value));
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            RefreshTrackRect();
            SetValue(m_Value, false);
            UpdateVisuals();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            UpdateVisuals();
        }

        void RefreshTrackRect()
        {
            Transform parent = m_Handle != null ? m_Handle.parent : null;
            m_TrackRect = parent != null ? parent.GetComponent<RectTransform>() : null;
        }

        void UpdateVisuals()
        {
            if (m_TrackRect == null || m_Handle == null)
                return;
            Vector2 anchorMin = Vector2.zero;
            Vector2 anchorMax = Vector2.one;
            float movement = value * (1f - m_HandleSize);
            if (reversed)
            {
                anchorMin[axis] = 1f - movement - m_HandleSize;
                anchorMax[axis] = 1f - movement;
            }
            else
            {
                anchorMin[axis] = movement;
                anchorMax[axis] = movement + m_HandleSize;
            }
            m_Handle.anchorMin = anchorMin;
            m_Handle.anchorMax = anchorMax;
        }

        bool PressAllowed(PointerEventData eventData)
        {
            return IsActive() && CanInteract() && eventData.button == PointerButton.Left;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!PressAllowed(eventData))
                return;
            base.HandlePointerDown(eventData);
            m_HeldWithoutDrag = true;
            m_RepeatCoroutine = StartCoroutine(RepeatTrackPress(eventData));
        }

        public override void HandlePointerUp(PointerEventData eventData)
        {
            base.HandlePointerUp(eventData);
            m_HeldWithoutDrag = false;
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            eventData.useDragThreshold = false;
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            m_HeldWithoutDrag = false;
            if (!PressAllowed(eventData) || m_TrackRect == null)
                return;
            m_DragOffset = Vector2.zero;
            Vector2 local;
            if (RectTransformUtility.RectangleContainsScreenPoint(m_Handle, eventData.position, eventData.enterEventCamera) &&
                RectTransformUtility.ScreenPointToLocalPointInRect(m_Handle, eventData.position, eventData.pressEventCamera, out local))
                m_DragOffset = local - m_Handle.rect.center;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (!PressAllowed(eventData) || m_TrackRect == null)
                return;
            UpdateDrag(eventData);
        }

        void UpdateDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || m_TrackRect == null)
                return;
            Vector2 p;
            if (!RectTransformUtility.ScreenPointToLocalPointInRect(m_TrackRect, eventData.position, eventData.pressEventCamera, out p))
                return;
            Rect track = m_TrackRect.rect;
            Vector2 corner = p - m_DragOffset - track.position - (m_Handle.rect.size - m_Handle.sizeDelta) * 0.5f;
            float length = axis == 0 ? track.width : track.height;
            float room = length * (1f - m_HandleSize);
            if (room <= 0f)
                return;
            switch (m_GrowDirection)
            {
                case ScrollbarDirection.GrowsRight:
                    SetValue(corner.x / room, true);
                    break;
                case ScrollbarDirection.GrowsLeft:
                    SetValue(1f - corner.x / room, true);
                    break;
                case ScrollbarDirection.GrowsUp:
                    SetValue(corner.y / room, true);
                    break;
                case ScrollbarDirection.GrowsDown:
                    SetValue(1f - corner.y / room, true);
                    break;
            }
        }

        // Pages the value by one handle size per frame towards the press until
        // the handle reaches the pointer or the press ends.
        IEnumerator RepeatTrackPress(PointerEventData eventData)
        {
            while (m_HeldWithoutDrag)
            {
                Vector2 p;
                if (!RectTransformUtility.RectangleContainsScreenPoint(m_Handle, eventData.position, eventData.enterEventCamera) &&
                    RectTransformUtility.ScreenPointToLocalPointInRect(m_Handle, eventData.position, eventData.pressEventCamera, out p))
                {
                    float a = axis == 0 ? p.x : p.y;
                    bool towardsLess = reversed ? a >= 0f : a < 0f;
                    value = towardsLess ? value - m_HandleSize : value + m_HandleSize;
                }
                yield return s_EndOfFrame;
            }
            if (m_RepeatCoroutine != null)
                StopCoroutine(m_RepeatCoroutine);
        }

        public override void HandleMove(NavigationEventData eventData)
        {
            int step = IsActive() && CanInteract() ? ValueStepOfMove(eventData.moveDir, reversed) : 0;
            if (step == 0)
                base.HandleMove(eventData);
            else
                SetValue(value + step * stepAmount, true);
        }

        protected override int valueAxis { get { return axis; } }

        public void ChangeDirection(ScrollbarDirection direction, bool flipLayout)
        {
            int oldAxis = axis;
            bool oldReversed = reversed;
            ScrollbarDirection old = m_GrowDirection;
            growDirection = direction;
            if (old == m_GrowDirection || !flipLayout)
                return;
            FlipLayoutAfterDirectionChange(oldAxis, oldReversed, axis, reversed);
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
        }
    }
}
