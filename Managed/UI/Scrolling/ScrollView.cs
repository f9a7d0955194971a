using System;
using OrvixEngine;
using OrvixEngine.Events;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    public enum MovementKind
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2
    }

    internal static class ScrollArithmetic
    {
        // How far elastic content stays behind a pointer that pulls it
        // overStretch past an edge: about 0.55 of a small overshoot, never the
        // whole view. A view of no size has nothing to stretch.
        internal static float RubberBand(float overStretch, float viewSize)
        {
            if (viewSize == 0f)
                return 0f;
            return (1f - 1f / (Mathf.Abs(overStretch) * 0.55f / viewSize + 1f)) * viewSize * Mathf.Sign(overStretch);
        }

        // Released content keeps `deceleration` of its speed per second and stops
        // below 1 unit per second.
        internal static float DecayedVelocity(float velocity, float deceleration, float deltaTime)
        {
            velocity *= Mathf.Pow(deceleration, deltaTime);
            return Mathf.Abs(velocity) < 1f ? 0f : velocity;
        }

        // The wheel's down is positive, the UI's up is: y is negated. A view that
        // moves on one axis only takes the larger part of the delta on that axis.
        internal static Vector2 WheelDelta(Vector2 scrollDelta, bool horizontal, bool vertical)
        {
            Vector2 delta = scrollDelta;
            delta.y *= -1f;
            if (vertical && !horizontal)
            {
                if (Mathf.Abs(delta.x) > Mathf.Abs(delta.y))
                    delta.y = delta.x;
                delta.x = 0f;
            }
            if (horizontal && !vertical)
            {
                if (Mathf.Abs(delta.y) > Mathf.Abs(delta.x))
                    delta.x = delta.y;
                delta.y = 0f;
            }
            return delta;
        }
    }

    // Moves a content rect inside its own rect (the view) by dragging or with
    // the wheel: unrestricted, elastic (pulled past the edges, springing back)
    // or clamped; it coasts after a drag and drives and follows two scrollbars.
    public class ScrollView : UIComponentBase, IInitializePotentialDragHandler, IBeginDragHandler, IDragHandler,
                              IEndDragHandler, IScrollHandler, ICanvasElement
    {
        [Serializable]
        public class ScrollViewEvent : OrvixEvent<Vector2>
        {
        }

        [SerializeField] RectTransform m_Content;
        [SerializeField] Scrollbar m_HorizontalBar;
        [SerializeField] Scrollbar m_VerticalBar;
        [SerializeField] ScrollViewEvent m_ValueChanged = new ScrollViewEvent();
        [NonSerialized] RectTransform m_ViewRect;
        [NonSerialized] readonly Vector3[] m_CornerScratch = new Vector3[4];
        [SerializeField] bool m_Horizontal = true;
        [SerializeField] bool m_Vertical = true;
        [SerializeField] MovementKind m_Movement = MovementKind.Elastic;
        [SerializeField] float m_Elasticity = 0.1f;
        [SerializeField] bool m_Inertia = true;
        [SerializeField] float m_Deceleration = 0.135f;
        [SerializeField] float m_ScrollFactor = 1.0f;

        Vector2 m_PointerStartLocal = Vector2.zero;
        Vector2 m_ContentStart = Vector2.zero;
        Bounds m_ContentBounds;
        Bounds m_ViewBounds;
        Vector2 m_Velocity;
        bool m_Dragging;
        Vector2 m_PrevPosition = Vector2.zero;
        Bounds m_PrevContentBounds;
        Bounds m_PrevViewBounds;
        [NonSerialized] bool m_LayoutRebuilt;

        // Made once per view so that linking a bar allocates no delegate per call.
        [NonSerialized] EventAction<float> m_SetHorizontal;
        [NonSerialized] EventAction<float> m_SetVertical;

        public RectTransform content { get { return m_Content; } set { m_Content = value; } }
        public bool horizontal { get { return m_Horizontal; } set { m_Horizontal = value; } }
        public bool vertical { get { return m_Vertical; } set { m_Vertical = value; } }
        public MovementKind movement { get { return m_Movement; } set { m_Movement = value; } }
        public float elasticity { get { return m_Elasticity; } set { m_Elasticity = value; } }
        public bool inertia { get { return m_Inertia; } set { m_Inertia = value; } }
        public float deceleration { get { return m_Deceleration; } set { m_Deceleration = value; } }
        public float scrollFactor { get { return m_ScrollFactor; } set { m_ScrollFactor = value; } }
        public ScrollViewEvent valueChanged { get { return m_ValueChanged; } set { m_ValueChanged = value; } }
        public Vector2 velocity { get { return m_Velocity; } set { m_Velocity = value; } }

        EventAction<float> horizontalListener
        {
            get
            {
                if (m_SetHorizontal == null)
                    m_SetHorizontal = SetHorizontalPosition;
                return m_SetHorizontal;
            }
        }

        EventAction<float> verticalListener
        {
            get
            {
                if (m_SetVertical == null)
                    m_SetVertical = SetVerticalPosition;
                return m_SetVertical;
            }
        }

        public Scrollbar horizontalBar
        {
            get { return m_HorizontalBar; }
            set
            {
                if (m_HorizontalBar != null)
                    m_HorizontalBar.onScrolled.RemoveListener(horizontalListener);
                m_HorizontalBar = value;
                if (m_HorizontalBar != null)
                    m_HorizontalBar.onScrolled.AddListener(horizontalListener);
            }
        }

        public Scrollbar verticalBar
        {
            get { return m_VerticalBar; }
            set
            {
                if (m_VerticalBar != null)
                    m_VerticalBar.onScrolled.RemoveListener(verticalListener);
                m_VerticalBar = value;
                if (m_VerticalBar != null)
                    m_VerticalBar.onScrolled.AddListener(verticalListener);
            }
        }

        // The view is the component's own rect transform; another kind of
        // transform fails with an invalid cast.
        protected RectTransform viewRect
        {
            get
            {
                if (m_ViewRect == null)
                    m_ViewRect = (RectTransform)transform;
                return m_ViewRect;
            }
        }

        public Vector2 scrollPosition
        {
            get { return new Vector2(horizontalPosition, verticalPosition); }
            set
            {
                SetNormalizedPosition(value.x, 0);
                SetNormalizedPosition(value.y, 1);
            }
        }

        public float horizontalPosition
        {
            get { return PositionOnAxis(0); }
            set { SetNormalizedPosition(value, 0); }
        }

        public float verticalPosition
        {
            get { return PositionOnAxis(1); }
            set { SetNormalizedPosition(value, 1); }
        }

        public virtual void HaltMotion()
        {
            m_Velocity = Vector2.zero;
        }

        public void SetHorizontalPosition(float value)
        {
            SetNormalizedPosition(value, 0);
        }

        public void SetVerticalPosition(float value)
        {
            SetNormalizedPosition(value, 1);
        }

        public override bool IsActive()
        {
            return base.IsActive() && m_Content != null;
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (m_HorizontalBar != null)
                m_HorizontalBar.onScrolled.AddListener(horizontalListener);
            if (m_VerticalBar != null)
                m_VerticalBar.onScrolled.AddListener(verticalListener);
            CanvasRebuildRegistry.RegisterForLayoutRebuild(this);
        }

        protected override void OnDisable()
        {
            CanvasRebuildRegistry.UnregisterFromRebuild(this);
            if (m_HorizontalBar != null)
                m_HorizontalBar.onScrolled.RemoveListener(horizontalListener);
            if (m_VerticalBar != null)
                m_VerticalBar.onScrolled.RemoveListener(verticalListener);
            m_LayoutRebuilt = false;
            base.OnDisable();
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
            if (phase != CanvasRebuildPhase.LayoutFinish)
                return;
            RefreshBounds();
            SyncScrollbars(Vector2.zero);
            RememberFrame();
            m_LayoutRebuilt = true;
        }

        void EnsureLayout()
        {
            if (!m_LayoutRebuilt && !CanvasRebuildRegistry.IsRebuildingLayout())
                Canvas.ForceUpdateCanvases();
        }

        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            m_Velocity = Vector2.zero;
        }

        public virtual void HandleBeginDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;
            RefreshBounds();
            m_PointerStartLocal = Vector2.zero;
            RectTransformUtility.ScreenPointToLocalPointInRect(viewRect, eventData.position, eventData.pressEventCamera,
                                                               out m_PointerStartLocal);
            m_ContentStart = m_Content.anchoredPosition;
            m_Dragging = true;
        }

        public virtual void HandleEndDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_Dragging = false;
        }

        public virtual void HandleDrag(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left || !IsActive())
                return;
            Vector2 local;
            if (!RectTransformUtility.ScreenPointToLocalPointInRect(viewRect, eventData.position,
                                                                    eventData.pressEventCamera, out local))
                return;
            RefreshBounds();
            Vector2 position = m_ContentStart + (local - m_PointerStartLocal);
            Vector2 offset = BoundsOffset(position - m_Content.anchoredPosition);
            position += offset;
            if (m_Movement == MovementKind.Elastic)
            {
                if (offset.x != 0f)
                    position.x -= ScrollArithmetic.RubberBand(offset.x, m_ViewBounds.size.x);
                if (offset.y != 0f)
                    position.y -= ScrollArithmetic.RubberBand(offset.y, m_ViewBounds.size.y);
            }
            MoveContentTo(position);
        }

        public virtual void HandleScroll(PointerEventData eventData)
        {
            if (!IsActive())
                return;
            EnsureLayout();
            RefreshBounds();
            Vector2 delta = ScrollArithmetic.WheelDelta(eventData.scrollDelta, m_Horizontal, m_Vertical);
            Vector2 position = m_Content.anchoredPosition + delta * m_ScrollFactor;
            if (m_Movement == MovementKind.Clamped)
                position += BoundsOffset(position - m_Content.anchoredPosition);
            MoveContentTo(position);
            RefreshBounds();
        }

        protected virtual void MoveContentTo(Vector2 position)
        {
            Vector2 current = m_Content.anchoredPosition;
            if (!m_Horizontal)
                position.x = current.x;
            if (!m_Vertical)
                position.y = current.y;
            if (position != current)
            {
                m_Content.anchoredPosition = position;
                RefreshBounds();
            }
        }

        protected virtual void LateUpdate()
        {
            if (m_Content == null)
                return;
            EnsureLayout();
            RefreshBounds();
            float deltaTime = Time.unscaledDeltaTime;
            Vector2 offset = BoundsOffset(Vector2.zero);
            if (!m_Dragging && (offset != Vector2.zero || m_Velocity != Vector2.zero))
            {
                Vector2 position = m_Content.anchoredPosition;
                for (int axis = 0; axis < 2; ++axis)
                {
                    if (m_Movement == MovementKind.Elastic && offset[axis] != 0f)
                    {
                        float speed = m_Velocity[axis];
                        float current = m_Content.anchoredPosition[axis];
                        position[axis] = Mathf.DampTowards(current, current + offset[axis], ref speed, m_Elasticity,
                                                           float.PositiveInfinity, deltaTime);
                        m_Velocity[axis] = speed;
                    }
                    else if (m_Inertia)
                    {
                        m_Velocity[axis] = ScrollArithmetic.DecayedVelocity(m_Velocity[axis], m_Deceleration, deltaTime);
                        position[axis] += m_Velocity[axis] * deltaTime;
                    }
                    else
                    {
                        m_Velocity[axis] = 0f;
                    }
                }
                if (m_Velocity != Vector2.zero)
                {
                    if (m_Movement == MovementKind.Clamped)
                    {
                        offset = BoundsOffset(position - m_Content.anchoredPosition);
                        position += offset;
                    }
                    MoveContentTo(position);
                }
            }
            if (m_Dragging && m_Inertia && deltaTime > 0f)
            {
                Vector2 measured = (m_Content.anchoredPosition - m_PrevPosition) / deltaTime;
                m_Velocity = Vector2.Lerp(m_Velocity, measured, deltaTime * 10f);
            }
            if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
                m_Content.anchoredPosition != m_PrevPosition)
            {
                SyncScrollbars(offset);
                m_ValueChanged.Invoke(scrollPosition);
                RememberFrame();
            }
        }

        void RememberFrame()
        {
            m_PrevPosition = m_Content != null ? m_Content.anchoredPosition : Vector2.zero;
            m_PrevViewBounds = m_ViewBounds;
            m_PrevContentBounds = m_ContentBounds;
        }

        void SyncScrollbars(Vector2 offset)
        {
            if (m_HorizontalBar != null)
            {
                m_HorizontalBar.handleSize = BarSize(m_ViewBounds.size.x, offset.x, m_ContentBounds.size.x);
                m_HorizontalBar.value = horizontalPosition;
            }
            if (m_VerticalBar != null)
            {
                m_VerticalBar.handleSize = BarSize(m_ViewBounds.size.y, offset.y, m_ContentBounds.size.y);
                m_VerticalBar.value = verticalPosition;
            }
        }

        static float BarSize(float view, float offset, float content)
        {
            return content > 0f ? Mathf.Clamp01((view - Mathf.Abs(offset)) / content) : 1f;
        }

        float PositionOnAxis(int axis)
        {
            RefreshBounds();
            float contentSize = m_ContentBounds.size[axis];
            float viewSize = m_ViewBounds.size[axis];
            float viewMin = m_ViewBounds.min[axis];
            float contentMin = m_ContentBounds.min[axis];
            if (contentSize > viewSize)
                return (viewMin - contentMin) / (contentSize - viewSize);
            return viewMin > contentMin ? 1f : 0f;
        }

        void SetNormalizedPosition(float value, int axis)
        {
            EnsureLayout();
            RefreshBounds();
            if (m_Content == null)
                return;
            float hidden = m_ContentBounds.size[axis] - m_ViewBounds.size[axis];
            float desiredMin = m_ViewBounds.min[axis] - value * hidden;
            Vector3 local = m_Content.localPosition;
            float newLocal = local[axis] + desiredMin - m_ContentBounds.min[axis];
            if (Mathf.Abs(local[axis] - newLocal) > 0.01f)
            {
                local[axis] = newLocal;
                m_Content.localPosition = local;
                m_Velocity[axis] = 0f;
                RefreshBounds();
            }
        }

        void RefreshBounds()
        {
            Rect view = viewRect.rect;
            m_ViewBounds = new Bounds(new Vector3(view.center.x, view.center.y, 0f), new Vector3(view.width, view.height, 0f));
            m_ContentBounds = ComputeContentBounds();
            if (m_Content == null)
                return;
            Vector3 size = m_ContentBounds.size;
            Vector3 centre = m_ContentBounds.center;
            Vector3 excess = m_ViewBounds.size - size;
            Vector2 pivot = m_Content.pivot;
            if (excess.x > 0f)
            {
                centre.x -= excess.x * (pivot.x - 0.5f);
                size.x = m_ViewBounds.size.x;
            }
            if (excess.y > 0f)
            {
                centre.y -= excess.y * (pivot.y - 0.5f);
                size.y = m_ViewBounds.size.y;
            }
            m_ContentBounds.size = size;
            m_ContentBounds.center = centre;
        }

        Bounds ComputeContentBounds()
        {
            if (m_Content == null)
                return new Bounds();
            Vector3 min = new Vector3(float.MaxValue, float.MaxValue, float.MaxValue);
            Vector3 max = -min;
            Matrix4x4 toView = viewRect.worldToLocalMatrix;
            m_Content.GetWorldCorners(m_CornerScratch);
            for (int i = 0; i < 4; ++i)
            {
                Vector3 v = toView.MultiplyPointAffine(m_CornerScratch[i]);
                min = Vector3.Min(v, min);
                max = Vector3.Max(v, max);
            }
            Bounds bounds = new Bounds(min, Vector3.zero);
            bounds.Encapsulate(max);
            return bounds;
        }

        // The move that brings content shifted by delta back inside the view;
        // the horizontal test looks at the left edge first, the vertical at the top.
        Vector2 BoundsOffset(Vector2 delta)
        {
            Vector2 offset = Vector2.zero;
            if (m_Movement == MovementKind.Unrestricted)
                return offset;
            Vector2 min = m_ContentBounds.min;
            Vector2 max = m_ContentBounds.max;
            Vector3 viewMin = m_ViewBounds.min;
            Vector3 viewMax = m_ViewBounds.max;
            if (m_Horizontal)
            {
                min.x += delta.x;
                max.x += delta.x;
                if (min.x > viewMin.x)
                    offset.x = viewMin.x - min.x;
                else if (max.x < viewMax.x)
                    offset.x = viewMax.x - max.x;
            }
            if (m_Vertical)
            {
                min.y += delta.y;
                max.y += delta.y;
                if (max.y < viewMax.y)
                    offset.y = viewMax.y - max.y;
                else if (min.y > viewMin.y)
                    offset.y = viewMin.y - min.y;
            }
            return offset;
        }

        Transform ICanvasElement.transform
        {
            get { return transform; }
        }
    }
}
