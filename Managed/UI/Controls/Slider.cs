using System;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // Axis index 0 for the first two; reversed for RightToLeft and TopToBottom.
    public enum SliderDirection
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    }

    // A value between a minimum and a maximum, shown by stretching a fill
    // rectangle and placing a handle rectangle in their parents.
    public partial class Slider : Selectable, IDragHandler, IInitializePotentialDragHandler, ICanvasElement
    {
        [Serializable]
        public class SliderValueEvent : OrvixEvent<float>
        {
        }

        [SerializeField] RectTransform m_FillTarget;
        [SerializeField] RectTransform m_HandleTarget;
        [SerializeField] SliderValueEvent m_ValueChanged = new SliderValueEvent();
        Transform m_FillTransform;
        RectTransform m_FillContainer;  // the fill's parent
        Transform m_HandleTransform;
        RectTransform m_HandleContainer; // the handle's parent
        [SerializeField] SliderDirection m_Direction = SliderDirection.LeftToRight;
        [SerializeField] float m_Minimum = 0f;
        [SerializeField] float m_Maximum = 1f;
        [SerializeField] bool m_IntegerSteps;
        [SerializeField] float m_StoredValue = 1f;
        Vector2 m_DragOffset = Vector2.zero; // the grab point, in the handle's local space

        public RectTransform fillTarget
        {
            get { return m_FillTarget; }
            set
            {
                if (SetIfChanged.SetReference(ref m_FillTarget, value))
                {
                    CacheParts();
                    RefreshVisuals();
                }
            }
        }

        public RectTransform handleTarget
        {
            get { return m_HandleTarget; }
            set
            {
                if (SetIfChanged.SetReference(ref m_HandleTarget, value))
                {
                    CacheParts();
                    RefreshVisuals();
                }
            }
        }

        public SliderDirection direction
        {
            get { return m_Direction; }
            set { if (SetIfChanged.SetValue(ref m_Direction, value)) RefreshVisuals(); }
        }

        public float minimum
        {
            get { return m_Minimum; }
            set { if (SetIfChanged.SetValue(ref m_Minimum, value)) ReapplyValue(); }
        }

        public float maximum
        {
            get { return m_Maximum; }
            set { if (SetIfChanged.SetValue(ref m_Maximum, value)) ReapplyValue(); }
        }

        public bool integerSteps
        {
            get { return m_IntegerSteps; }
            set { if (SetIfChanged.SetValue(ref m_IntegerSteps, value)) ReapplyValue(); }
        }

        // Halves round to the even neighbour.
        public float value
        {
            get { return m_IntegerSteps ? Mathf.Round(m_StoredValue) : m_StoredValue; }
            set { ApplyValue(value, true); }
        }

        public float fraction
        {
            get
            {
                if (Mathf.NearlyEqual(m_Minimum, m_Maximum))
                    return 0f;
                return Mathf.InverseLerp(m_Minimum, m_Maximum, value);
            }
            set { this.value = m_Minimum + (m_Maximum - m_Minimum) * Mathf.Clamp01(value); }
        }

        public SliderValueEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }

        public float keyStep { get { return m_IntegerSteps ? 1f : (m_Maximum - m_Minimum) * 0.1f; } }

        int axis { get { return (m_Direction == SliderDirection.LeftToRight || m_Direction == SliderDirection.RightToLeft) ? 0 : 1; } }

        bool reversed { get { return m_Direction == SliderDirection.RightToLeft || m_Direction == SliderDirection.TopToBottom; } }

        void ReapplyValue()
        {
            ApplyValue(m_StoredValue, true);
            RefreshVisuals();
        }

        protected void ApplyValue(float input, bool notify)
        {
            float v = input < m_Minimum ? m_Minimum : (input > m_Maximum ? m_Maximum : input);
            if (m_IntegerSteps)
                v = Mathf.Round(v);
            if (v == m_StoredValue)
                return;
            m_StoredValue = v;
            RefreshVisuals();
            if (notify)
                m_ValueChanged.Invoke(v);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            CacheParts();
            ApplyValue(m_StoredValue, false);
            RefreshVisuals();
        }

        protected override void OnDisable()
        {
            base.OnDisable();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            RefreshVisuals();
        }

        void CacheParts()
        {
            if (m_FillTarget != null)
            {
                m_FillTransform = m_FillTarget.transform;
                CacheFillImage();
                if (m_FillTransform.parent != null)
                    m_FillContainer = m_FillTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_FillContainer = null;
                ForgetFillImage();
            }
            if (m_HandleTarget != null)
            {
                m_HandleTransform = m_HandleTarget.transform;
                if (m_HandleTransform.parent != null)
                    m_HandleContainer = m_HandleTransform.parent.GetComponent<RectTransform>();
            }
            else
            {
                m_HandleContainer = null;
            }
        }

        void RefreshVisuals()
        {
            if (m_FillContainer != null && m_FillTarget != null)
            {
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                if (!SetFillAmount(fraction))
                {
                    if (reversed)
                        anchorMin[axis] = 1f - fraction;
                    else
                        anchorMax[axis] = fraction;
                }
                m_FillTarget.anchorMin = anchorMin;
                m_FillTarget.anchorMax = anchorMax;
            }
            if (m_HandleContainer != null && m_HandleTarget != null)
            {
                Vector2 anchorMin = Vector2.zero;
                Vector2 anchorMax = Vector2.one;
                float p = reversed ? 1f - fraction : fraction;
                anchorMin[axis] = p;
                anchorMax[axis] = p;
                m_HandleTarget.anchorMin = anchorMin;
                m_HandleTarget.anchorMax = anchorMax;
            }
        }

        // A filled image as the fill keeps full anchors and shows the fraction
        // as its fill amount; the image half lives beside the image type.
        bool SetFillAmount(float amount)
        {
            bool handled = false;
            ApplyFillImage(amount, ref handled);
            return handled;
        }

        partial void CacheFillImage();
        partial void ForgetFillImage();
        partial void ApplyFillImage(float amount, ref bool handled);

        bool CanDrag(PointerEventData eventData)
        {
            return IsActive() && CanInteract() && eventData.button == PointerButton.Left;
        }

        void DragTo(PointerEventData eventData, Camera camera)
        {
            RectTransform clickRect = m_HandleContainer != null ? m_HandleContainer : m_FillContainer;
            if (clickRect == null)
                return;
            Rect rect = clickRect.rect;
            float size = rect.size[axis];
            if (!(size > 0f))
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRect(clickRect, eventData.position, camera, out local))
                return;
            local -= rect.position;
            float t = Mathf.Clamp01((local - m_DragOffset)[axis] / size);
            fraction = reversed ? 1f - t : t;
        }

        public override void HandlePointerDown(PointerEventData eventData)
        {
            if (!CanDrag(eventData))
                return;
            base.HandlePointerDown(eventData);
            m_DragOffset = Vector2.zero;
            if (m_HandleContainer != null &&
                RectTransformUtility.RectangleContainsScreenPoint(m_HandleTarget, eventData.position, eventData.enterEventCamera))
            {
                Vector2 local;
                if (RectTransformUtility.ScreenPointToLocalPointInRect(m_HandleTarget, eventData.position, eventData.pressEventCamera, out local))
                    m_DragOffset = local;
                return;
            }
            // The press missed the handle: the value jumps to the pointer.
            DragTo(eventData, eventData.pressEventCamera);
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (CanDrag(eventData))
                DragTo(eventData, eventData.pressEventCamera);
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            eventData.useDragThreshold = false;
        }

        public override void HandleMove(NavigationEventData eventData)
        {
            int step = IsActive() && CanInteract() ? ValueStepOfMove(eventData.moveDir, reversed) : 0;
            if (step == 0)
                base.HandleMove(eventData);
            else
                ApplyValue(value + step * keyStep, true);
        }

        protected override int valueAxis { get { return axis; } }

        public void SetDirectionAndLayout(SliderDirection newDirection, bool flipLayout)
        {
            int oldAxis = axis;
            bool oldReversed = reversed;
            direction = newDirection;
            if (!flipLayout)
                return;
            FlipLayoutAfterDirectionChange(oldAxis, oldReversed, axis, reversed);
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
        }
    }
}
