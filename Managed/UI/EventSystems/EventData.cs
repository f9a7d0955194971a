using System.Text;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    public enum NavigationDirection
    {
        Left = 0,
        Up = 1,
        Right = 2,
        Down = 3,
        None = 4,
    }

    public enum PointerButton
    {
        Left = 0,
        Right = 1,
        Middle = 2,
    }

    // What every UI event carries: its event system and whether a handler used it.
    public class BaseEventData
    {
        readonly EventSystem m_EventSystem;
        bool m_Used;

        public BaseEventData(EventSystem eventSystem)
        {
            m_EventSystem = eventSystem;
        }

        public EventSystem eventSystem { get { return m_EventSystem; } }

        public void Reset()
        {
            m_Used = false;
        }

        public void Use()
        {
            m_Used = true;
        }

        public bool used { get { return m_Used; } }

        public InputModuleBase currentInputModule { get { return m_EventSystem.activeModule; } }

        public GameObject selectedObject
        {
            get { return m_EventSystem.selection; }
            set { m_EventSystem.SelectObject(value, this); }
        }
    }

    public class NavigationEventData : BaseEventData
    {
        public NavigationEventData(EventSystem eventSystem) : base(eventSystem)
        {
            moveVector = Vector2.zero;
            moveDir = NavigationDirection.None;
        }

        public Vector2 moveVector { get; set; }
        public NavigationDirection moveDir { get; set; }
    }

    // The state of one pointer: a touch, or one mouse button.
    public class PointerEventData : BaseEventData
    {
        GameObject m_PointerPress;

        public PointerEventData(EventSystem eventSystem) : base(eventSystem)
        {
            useDragThreshold = true;
            button = PointerButton.Left;
        }

        // Setting keeps the previous press in lastPress, for click counting.
        public GameObject pointerPress
        {
            get { return m_PointerPress; }
            set
            {
                if (m_PointerPress == value)
                    return;
                lastPress = m_PointerPress;
                m_PointerPress = value;
            }
        }

        public GameObject pointerEnter { get; set; }
        public GameObject lastPress { get; private set; }
        public GameObject rawPointerPress { get; set; }
        public GameObject pointerDrag { get; set; }
        public RaycastResult pointerCurrentRaycast { get; set; }
        public RaycastResult pointerPressRaycast { get; set; }
        public bool eligibleForClick { get; set; }
        public int pointerId { get; set; }
        public Vector2 position { get; set; }
        public Vector2 delta { get; set; }
        public Vector2 pressPosition { get; set; }
        public Vector3 worldPosition { get; set; }
        public Vector3 worldNormal { get; set; }
        public float clickTime { get; set; }
        public int clickCount { get; set; }
        public Vector2 scrollDelta { get; set; }
        public bool useDragThreshold { get; set; }
        public bool dragging { get; set; }
        public PointerButton button { get; set; }

        public bool IsPointerMoving()
        {
            return delta.squaredLength > 0f;
        }

        public bool IsScrolling()
        {
            return scrollDelta.squaredLength > 0f;
        }

        public Camera enterEventCamera
        {
            get { return pointerCurrentRaycast.module == null ? null : pointerCurrentRaycast.module.eventCamera; }
        }

        public Camera pressEventCamera
        {
            get { return pointerPressRaycast.module == null ? null : pointerPressRaycast.module.eventCamera; }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("<b>Position</b>: " + position);
            text.AppendLine("<b>delta</b>: " + delta);
            text.AppendLine("<b>eligibleForClick</b>: " + eligibleForClick);
            text.AppendLine("<b>pointerEnter</b>: " + pointerEnter);
            text.AppendLine("<b>pointerPress</b>: " + pointerPress);
            text.AppendLine("<b>lastPointerPress</b>: " + lastPress);
            text.AppendLine("<b>pointerDrag</b>: " + pointerDrag);
            text.AppendLine("<b>Use Drag Threshold</b>: " + useDragThreshold);
            return text.ToString();
        }
    }

    // One hit of a pointer ray.
    public struct RaycastResult
    {
        GameObject m_GameObject;
        public RaycasterBase module;
        public float distance;
        public float index;
        public int depth;
        public int sortingLayer;
        public int sortingOrder;

        public GameObject gameObject
        {
            get { return m_GameObject; }
            set { m_GameObject = value; }
        }

        public bool isValid
        {
            get { return module != null && gameObject != null; }
        }

        // The sorting layer and order stay.
        public void Clear()
        {
            gameObject = null;
            module = null;
            distance = 0;
            index = 0;
            depth = 0;
        }

        public override string ToString()
        {
            if (!isValid)
                return "";
            return "Name: " + gameObject.name + "\n" + "eventCamera: " + module.GetComponent<Camera>() + "\n" +
                   "distance: " + distance + "\n" + "index: " + index + "\n" + "depth: " + depth + "\n" +
                   "module.sortOrderPriority: " + module.sortOrderPriority + "\n" + "module.renderOrderPriority: " +
                   module.renderOrderPriority + "\n" + "sortingLayer: " + sortingLayer + "\n" + "sortingOrder: " +
                   sortingOrder;
        }
    }
}
