using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // The base of the components that turn raw input into UI events for the
    // event system on their game object.
    public abstract class InputModuleBase : UIComponentBase
    {
        internal readonly List<RaycastResult> hitCache = new List<RaycastResult>();
        NavigationEventData m_NavigationEventData;
        EventSystem m_EventSystem;
        BaseEventData m_BaseEventData;

        // Also the dead zone of keyboard and pad navigation.
        public const float kDefaultDeadZone = 0.6f;

        public EventSystem eventSystem { get { return m_EventSystem; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_EventSystem = GetComponent<EventSystem>();
            if (m_EventSystem != null)
                m_EventSystem.RefreshModules();
        }

        protected override void OnDisable()
        {
            if (m_EventSystem != null)
                m_EventSystem.RefreshModules();
            base.OnDisable();
        }

        public virtual bool IsSupported()
        {
            return true;
        }

        public virtual void TickModule()
        {
        }

        public virtual void OnModuleActivated()
        {
        }

        public virtual void OnModuleDeactivated()
        {
        }

        public virtual bool WantsActivation()
        {
            return enabled && gameObject.activeInHierarchy;
        }

        public virtual bool IsPointerOverUI(int pointerId)
        {
            return false;
        }

        protected virtual BaseEventData GetBaseEventData()
        {
            if (m_BaseEventData == null)
                m_BaseEventData = new BaseEventData(m_EventSystem);
            m_BaseEventData.Reset();
            return m_BaseEventData;
        }

        protected virtual NavigationEventData GetNavigationEventData(float x, float y, float deadZone)
        {
            if (m_NavigationEventData == null)
                m_NavigationEventData = new NavigationEventData(m_EventSystem);
            m_NavigationEventData.Reset();
            m_NavigationEventData.moveVector = new Vector2(x, y);
            m_NavigationEventData.moveDir = DirectionOf(x, y, deadZone);
            return m_NavigationEventData;
        }

        public abstract void ProcessInput();

        public static RaycastResult FirstValidHit(List<RaycastResult> hits)
        {
            for (int i = 0; i < hits.Count; ++i)
            {
                if (hits[i].gameObject != null)
                    return hits[i];
            }
            return new RaycastResult();
        }

        public static NavigationDirection DirectionOf(float x, float y)
        {
            return DirectionOf(x, y, kDefaultDeadZone);
        }

        // Equal sizes count as vertical; exactly on the dead zone counts as a move.
        public static NavigationDirection DirectionOf(float x, float y, float deadZone)
        {
            if (x * x + y * y < deadZone * deadZone)
                return NavigationDirection.None;
            if (System.Math.Abs(y) < System.Math.Abs(x))
                return x > 0 ? NavigationDirection.Right : NavigationDirection.Left;
            return y > 0 ? NavigationDirection.Up : NavigationDirection.Down;
        }

        // The lowest ancestor of a that is also an ancestor of b (each counts as its own).
        public static GameObject CommonAncestor(GameObject a, GameObject b)
        {
            if (a == null || b == null)
                return null;
            for (Transform t1 = a.transform; t1 != null; t1 = t1.parent)
            {
                for (Transform t2 = b.transform; t2 != null; t2 = t2.parent)
                {
                    if (t1 == t2)
                        return t1.gameObject;
                }
            }
            return null;
        }

        // Exits from the old object upward, then enters from the new one
        // upward; the common ancestor and what is above it get neither.
        protected void UpdateHoverTarget(PointerEventData data, GameObject newTarget)
        {
            if (data.pointerEnter == newTarget)
                return;
            GameObject root = CommonAncestor(data.pointerEnter, newTarget);
            if (data.pointerEnter != null)
            {
                for (Transform t = data.pointerEnter.transform; t != null; t = t.parent)
                {
                    if (root != null && t == root.transform)
                        break;
                    EventDispatch.Send(t.gameObject, data, EventDispatch.pointerExitFunction);
                }
            }
            if (newTarget != null)
            {
                for (Transform t = newTarget.transform; t != null && t.gameObject != root; t = t.parent)
                    EventDispatch.Send(t.gameObject, data, EventDispatch.pointerEnterFunction);
            }
            data.pointerEnter = newTarget;
        }
    }
}
