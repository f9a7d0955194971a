using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    public enum VisualState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3,
    }

    public enum TransitionKind
    {
        None = 0,
        Tint = 1,
        SpriteSwap = 2,
        AnimatorTrigger = 3,
    }

    // The sprites of the sprite-swap transition; the normal state shows the
    // image's own sprite.
    [Serializable]
    public struct StateSprites : IEquatable<StateSprites>
    {
        [SerializeField] Sprite m_Highlighted;
        [SerializeField] Sprite m_Pressed;
        [SerializeField] Sprite m_Disabled;

        public Sprite highlighted { get { return m_Highlighted; } set { m_Highlighted = value; } }
        public Sprite pressed { get { return m_Pressed; } set { m_Pressed = value; } }
        public Sprite disabled { get { return m_Disabled; } set { m_Disabled = value; } }

        public bool Equals(StateSprites other)
        {
            return m_Highlighted == other.m_Highlighted && m_Pressed == other.m_Pressed && m_Disabled == other.m_Disabled;
        }

        public override bool Equals(object obj)
        {
            return obj is StateSprites && Equals((StateSprites)obj);
        }

        public override int GetHashCode()
        {
            return 0;
        }
    }

    // The base of every interactive control: the registry navigation searches,
    // the visual state computed from pointer and selection events, its display
    // by tint, sprite swap or animator trigger, and the interactable flag
    // combined with the canvas groups above the control.
    public partial class Selectable : UIComponentBase, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                      IPointerUpHandler, ISelectHandler, IDeselectHandler, IMoveHandler
    {
        // Every enabled selectable, in the order it was enabled.
        static readonly List<Selectable> s_EnabledSelectables = new List<Selectable>();

        [SerializeField] NavigationLinks m_Navigation = NavigationLinks.defaultValue;
        [SerializeField] StateSprites m_Sprites;
        [SerializeField] StateTriggerNames m_Triggers = new StateTriggerNames();
        [SerializeField] Graphic m_StateGraphic; // found on Awake when none
        readonly List<CanvasGroup> m_CanvasGroupScratch = new List<CanvasGroup>();
        [SerializeField] TransitionKind m_Transition = TransitionKind.Tint;
        [SerializeField] ColorBlock m_Colors = ColorBlock.defaultColorBlock;
        [SerializeField] bool m_Interactable = true;
        bool m_GroupsPermit = true;
        VisualState m_CurrentState = VisualState.Normal; // never Disabled
        bool m_PointerInside;
        bool m_PointerDown;
        bool m_HoldsSelection;

        public static List<Selectable> enabledSelectables { get { return s_EnabledSelectables; } }

        public NavigationLinks navigation
        {
            get { return m_Navigation; }
            set { if (SetIfChanged.SetValue(ref m_Navigation, value)) RefreshVisualState(); }
        }

        public TransitionKind transition
        {
            get { return m_Transition; }
            set { if (SetIfChanged.SetValue(ref m_Transition, value)) RefreshVisualState(); }
        }

        public ColorBlock colors
        {
            get { return m_Colors; }
            set { if (SetIfChanged.SetValue(ref m_Colors, value)) RefreshVisualState(); }
        }

        public StateSprites sprites
        {
            get { return m_Sprites; }
            set { if (SetIfChanged.SetValue(ref m_Sprites, value)) RefreshVisualState(); }
        }

        public StateTriggerNames triggers
        {
            get { return m_Triggers; }
            set { if (SetIfChanged.SetReference(ref m_Triggers, value)) RefreshVisualState(); }
        }

        public Graphic stateGraphic
        {
            get { return m_StateGraphic; }
            set { if (SetIfChanged.SetReference(ref m_StateGraphic, value)) RefreshVisualState(); }
        }

        public bool interactable
        {
            get { return m_Interactable; }
            set { if (SetIfChanged.SetValue(ref m_Interactable, value)) RefreshVisualState(); }
        }

        public Animator animatorComponent { get { return GetComponent<Animator>(); } }

        protected bool pointerInside { get { return m_PointerInside; } set { m_PointerInside = value; } }
        protected bool pointerDown { get { return m_PointerDown; } set { m_PointerDown = value; } }
        protected bool holdsSelection { get { return m_HoldsSelection; } set { m_HoldsSelection = value; } }
        protected VisualState currentState { get { return m_CurrentState; } }

        protected Selectable()
        {
        }

        public virtual bool CanInteract()
        {
            return m_GroupsPermit && m_Interactable;
        }

        // --- Lifecycle ------------------------------------------------------------------

        protected override void Awake()
        {
            RepairStoredNavigation();
            if (m_StateGraphic == null)
                m_StateGraphic = GetComponent<Graphic>();
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            s_EnabledSelectables.Add(this);
            m_CurrentState = m_HoldsSelection ? VisualState.Highlighted : VisualState.Normal;
            ApplyVisualState(true);
        }

        protected override void OnDisable()
        {
            s_EnabledSelectables.Remove(this);
            ClearStateInstantly();
            base.OnDisable();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            RefreshVisualState();
        }

        // Refuses a navigation kind outside the five when the data is built.
        string CheckAuthoredData()
        {
            if (NavigationLinks.IsKnownKind(m_Navigation.kind))
                return string.Empty;
            return "Selectable '" + name + "': navigation kind " + (int)m_Navigation.kind + " is not one of 0 to 4";
        }

        // A stored kind outside the five would make every search answer
        // nothing without saying why: name the object and use the default.
        void RepairStoredNavigation()
        {
            if (NavigationLinks.IsKnownKind(m_Navigation.kind))
                return;
            Debug.LogWarning("Selectable '" + name + "': stored navigation kind " + (int)m_Navigation.kind +
                           " is out of range; using AutoBoth", this);
            m_Navigation.kind = NavigationKind.AutoBoth;
        }

        protected override void OnCanvasGroupChanged()
        {
            bool allow = true;
            for (Transform t = transform; t != null;)
            {
                t.GetComponents(m_CanvasGroupScratch);
                bool stop = false;
                for (int i = 0; i < m_CanvasGroupScratch.Count; ++i)
                {
                    if (!m_CanvasGroupScratch[i].interactable)
                    {
                        allow = false;
                        stop = true;
                    }
                    if (m_CanvasGroupScratch[i].ignoreParentGroups)
                        stop = true;
                }
                if (stop)
                    break;
                t = t.parent;
            }
            m_CanvasGroupScratch.Clear();
            if (allow != m_GroupsPermit)
            {
                m_GroupsPermit = allow;
                RefreshVisualState();
            }
        }

        // --- Visual state ---------------------------------------------------------------

        protected bool IsPressed()
        {
            return IsActive() && m_PointerInside && m_PointerDown;
        }

        protected bool IsPressed(BaseEventData eventData)
        {
            return IsPressed();
        }

        protected bool IsHighlighted(BaseEventData eventData)
        {
            if (!IsActive() || IsPressed())
                return false;
            bool highlighted = m_HoldsSelection;
            PointerEventData pointer = eventData as PointerEventData;
            if (pointer != null)
            {
                GameObject press = pointer.pointerPress;
                highlighted |= (m_PointerDown && !m_PointerInside && press == gameObject) ||
                               (!m_PointerDown && m_PointerInside && press == gameObject) ||
                               (!m_PointerDown && m_PointerInside && press == null);
            }
            else
            {
                highlighted |= m_PointerInside;
            }
            return highlighted;
        }

        protected void ComputeVisualState(BaseEventData eventData)
        {
            if (IsPressed())
                m_CurrentState = VisualState.Pressed;
            else if (IsHighlighted(eventData))
                m_CurrentState = VisualState.Highlighted;
            else
                m_CurrentState = VisualState.Normal;
        }

        protected void RefreshFromEvent(BaseEventData eventData)
        {
            if (!IsActive())
                return;
            ComputeVisualState(eventData);
            ApplyVisualState(false);
        }

        protected void ApplyVisualState(bool instant)
        {
            VisualState state = m_CurrentState;
            if (IsActive() && !CanInteract())
                state = VisualState.Disabled;
            TransitionTo(state, instant);
        }

        protected void RefreshVisualState()
        {
            ApplyVisualState(false);
        }

        protected virtual void TransitionTo(VisualState state, bool instant)
        {
            Color tint;
            Sprite sprite;
            string trigger;
            switch (state)
            {
                case VisualState.Normal:
                    tint = m_Colors.restTint;
                    sprite = null;
                    trigger = m_Triggers.restTrigger;
                    break;
                case VisualState.Highlighted:
                    tint = m_Colors.highlightTint;
                    sprite = m_Sprites.highlighted;
                    trigger = m_Triggers.highlightTrigger;
                    break;
                case VisualState.Pressed:
                    tint = m_Colors.pressTint;
                    sprite = m_Sprites.pressed;
                    trigger = m_Triggers.pressTrigger;
                    break;
                case VisualState.Disabled:
                    tint = m_Colors.inactiveTint;
                    sprite = m_Sprites.disabled;
                    trigger = m_Triggers.inactiveTrigger;
                    break;
                default:
                    tint = Color.black;
                    sprite = null;
                    trigger = string.Empty;
                    break;
            }
            if (!gameObject.activeInHierarchy)
                return;
            switch (m_Transition)
            {
                case TransitionKind.Tint:
                    TintTo(tint * m_Colors.tintScale, instant);
                    break;
                case TransitionKind.SpriteSwap:
                    SwapSprite(sprite);
                    break;
                case TransitionKind.AnimatorTrigger:
                    FireTrigger(trigger);
                    break;
            }
        }

        // Pure white with no fade: the look of a control that has no state.
        protected virtual void ClearStateInstantly()
        {
            string restTrigger = m_Triggers.restTrigger;
            m_PointerInside = false;
            m_PointerDown = false;
            m_HoldsSelection = false;
            switch (m_Transition)
            {
                case TransitionKind.Tint:
                    TintTo(Color.white, true);
                    break;
                case TransitionKind.SpriteSwap:
                    SwapSprite(null);
                    break;
                case TransitionKind.AnimatorTrigger:
                    FireTrigger(restTrigger);
                    break;
            }
        }

        protected void TintTo(Color tint, bool instant)
        {
            if (m_StateGraphic == null)
                return;
            m_StateGraphic.FadeColorTo(tint, instant ? 0f : m_Colors.fadeSeconds, true, true);
        }

        protected void SwapSprite(Sprite sprite)
        {
            SwapStateSprite(sprite);
        }

        // The image half of the sprite swap lives beside the image type.
        partial void SwapStateSprite(Sprite sprite);

        // Only the named trigger stays set, so a trigger left over from an
        // earlier state cannot pull the animator back to that state.
        protected void FireTrigger(string trigger)
        {
            Animator animator = animatorComponent;
            if (animator == null || !animator.enabled || !animator.isActiveAndEnabled ||
                animator.runtimeAnimatorController == null || string.IsNullOrEmpty(trigger))
                return;
            animator.ResetTrigger(m_Triggers.restTrigger);
            animator.ResetTrigger(m_Triggers.pressTrigger);
            animator.ResetTrigger(m_Triggers.highlightTrigger);
            animator.ResetTrigger(m_Triggers.inactiveTrigger);
            animator.SetTrigger(trigger);
        }

        // --- Navigation -----------------------------------------------------------------

        public virtual Selectable FindNeighbourLeft()
        {
            return KeepsMovesOnAxis(0) ? null : FindAlong(m_Navigation.left, NavigationKind.AutoHorizontal, new Vector3(-1, 0, 0));
        }

        public virtual Selectable FindNeighbourRight()
        {
            return KeepsMovesOnAxis(0) ? null : FindAlong(m_Navigation.right, NavigationKind.AutoHorizontal, new Vector3(1, 0, 0));
        }

        public virtual Selectable FindNeighbourUp()
        {
            return KeepsMovesOnAxis(1) ? null : FindAlong(m_Navigation.up, NavigationKind.AutoVertical, new Vector3(0, 1, 0));
        }

        public virtual Selectable FindNeighbourDown()
        {
            return KeepsMovesOnAxis(1) ? null : FindAlong(m_Navigation.down, NavigationKind.AutoVertical, new Vector3(0, -1, 0));
        }

        // The axis along which a control steps a value (0 horizontal, 1
        // vertical), or -1 for a control without one.
        protected virtual int valueAxis { get { return -1; } }

        Selectable FindAlong(Selectable explicitTarget, NavigationKind axisBit, Vector3 localDirection)
        {
            if (m_Navigation.kind == NavigationKind.ExplicitLinks)
                return explicitTarget;
            if (((int)m_Navigation.kind & (int)axisBit) != 0)
                return FindNeighbour(transform.rotation * localDirection);
            return null;
        }

        // The candidate with the highest cos(angle) / distance from the edge
        // point towards the direction; a tie keeps the earlier enabled one, and a
        // candidate level with or behind the edge point is never chosen.
        public Selectable FindNeighbour(Vector3 direction)
        {
            Vector3 d = direction.normalized;
            Vector3 local = Quaternion.Inverse(transform.rotation) * d;
            Vector3 edge = PointOnRectEdge(transform as RectTransform, new Vector2(local.x, local.y));
            Vector3 origin = transform.TransformPoint(edge);
            Selectable best = null;
            float bestScore = float.NegativeInfinity;
            for (int i = 0; i < s_EnabledSelectables.Count; ++i)
            {
                Selectable candidate = s_EnabledSelectables[i];
                if (candidate == this || candidate == null || !candidate.CanInteract() ||
                    candidate.navigation.kind == NavigationKind.NoNavigation)
                    continue;
                RectTransform rect = candidate.transform as RectTransform;
                Vector3 centre = rect != null ? (Vector3)rect.rect.center : Vector3.zero;
                Vector3 v = candidate.transform.TransformPoint(centre) - origin;
                float dot = Vector3.Dot(d, v);
                if (dot <= 0f)
                    continue;
                float score = dot / (v.x * v.x + v.y * v.y + v.z * v.z);
                if (score > bestScore)
                {
                    best = candidate;
                    bestScore = score;
                }
            }
            return best;
        }

        // A point on the rect's border in the direction (its corner for a diagonal).
        public static Vector3 PointOnRectEdge(RectTransform rect, Vector2 dir)
        {
            if (rect == null)
                return Vector3.zero;
            if (dir != Vector2.zero)
                dir /= Mathf.Max(Mathf.Abs(dir.x), Mathf.Abs(dir.y));
            Rect r = rect.rect;
            Vector2 point = r.center + Vector2.Scale(r.size, dir * 0.5f);
            return new Vector3(point.x, point.y, 0f);
        }

        // For controls with a value along one axis (0 horizontal, 1 vertical):
        // the sign of the value step a move makes, or 0 when the move navigates
        // instead (across the axis, or towards a neighbour).
        protected int ValueStepOfMove(NavigationDirection direction, bool reversed)
        {
            int ownAxis = valueAxis;
            int sign = reversed ? -1 : 1;
            switch (direction)
            {
                case NavigationDirection.Left:
                    return ownAxis == 0 && FindNeighbourLeft() == null ? -sign : 0;
                case NavigationDirection.Right:
                    return ownAxis == 0 && FindNeighbourRight() == null ? sign : 0;
                case NavigationDirection.Up:
                    return ownAxis == 1 && FindNeighbourUp() == null ? sign : 0;
                case NavigationDirection.Down:
                    return ownAxis == 1 && FindNeighbourDown() == null ? -sign : 0;
            }
            return 0;
        }

        // Automatic navigation on both axes never leaves a control along its
        // value axis: those moves step its value.
        bool KeepsMovesOnAxis(int moveAxis)
        {
            return m_Navigation.kind == NavigationKind.AutoBoth && valueAxis == moveAxis;
        }

        // After a one-axis control changed direction: swaps the layout axes of
        // its own rect when the axis changed, and mirrors it along the new axis
        // when the sense did, keeping positions and recursing into children.
        protected void FlipLayoutAfterDirectionChange(int oldAxis, bool oldReversed, int newAxis, bool newReversed)
        {
            RectTransform own = transform as RectTransform;
            if (newAxis != oldAxis)
                RectTransformUtility.SwapLayoutAxes(own, true, true);
            if (newReversed != oldReversed)
                RectTransformUtility.FlipLayoutOnAxis(own, newAxis, true, true);
        }

        void MoveSelectionTo(BaseEventData eventData, Selectable target)
        {
            if (target != null && target.IsActive())
                eventData.selectedObject = target.gameObject;
        }

        // --- Handlers -------------------------------------------------------------------

        public virtual void HandleMove(NavigationEventData eventData)
        {
            switch (eventData.moveDir)
            {
                case NavigationDirection.Left:
                    MoveSelectionTo(eventData, FindNeighbourLeft());
                    break;
                case NavigationDirection.Up:
                    MoveSelectionTo(eventData, FindNeighbourUp());
                    break;
                case NavigationDirection.Right:
                    MoveSelectionTo(eventData, FindNeighbourRight());
                    break;
                case NavigationDirection.Down:
                    MoveSelectionTo(eventData, FindNeighbourDown());
                    break;
            }
        }

        public virtual void HandlePointerDown(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            if (CanInteract() && m_Navigation.kind != NavigationKind.NoNavigation && EventSystem.current != null)
                EventSystem.current.SelectObject(gameObject, eventData);
            m_PointerDown = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerUp(PointerEventData eventData)
        {
            if (eventData.button != PointerButton.Left)
                return;
            m_PointerDown = false;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerEnter(PointerEventData eventData)
        {
            m_PointerInside = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandlePointerExit(PointerEventData eventData)
        {
            m_PointerInside = false;
            RefreshFromEvent(eventData);
        }

        public virtual void HandleSelect(BaseEventData eventData)
        {
            m_HoldsSelection = true;
            RefreshFromEvent(eventData);
        }

        public virtual void HandleDeselect(BaseEventData eventData)
        {
            m_HoldsSelection = false;
            RefreshFromEvent(eventData);
        }

        public virtual void Select()
        {
            EventSystem current = EventSystem.current;
            if (current == null || current.selectionChanging)
                return;
            current.SelectObject(gameObject);
        }
    }
}
