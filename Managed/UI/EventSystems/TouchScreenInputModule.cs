using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // The module of touch screens: each touch becomes pointer data that
    // sends press, release, click, hover, drag and drop events.
    public class TouchScreenInputModule : PointerModuleBase
    {
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        [SerializeField] bool m_AllowOnStandalone;

        public bool allowOnStandalone { get { return m_AllowOnStandalone; } set { m_AllowOnStandalone = value; } }
        public Vector2 lastMousePosition { get { return m_LastMousePosition; } }
        public Vector2 mousePosition { get { return m_MousePosition; } }

        public override void TickModule()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool IsSupported()
        {
            return true;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            for (int i = 0; i < Input.touchCount; ++i)
            {
                TouchPhase phase = Input.GetTouch(i).phase;
                if (phase == TouchPhase.Began || phase == TouchPhase.Moved || phase == TouchPhase.Stationary)
                    return true;
            }
            return false;
        }

        public override void OnModuleDeactivated()
        {
            ResetPointersAndSelection();
        }

        public override void ProcessInput()
        {
            ProcessTouches();
        }

        void ProcessTouches()
        {
            for (int i = 0; i < Input.touchCount; ++i)
            {
                Touch touch = Input.GetTouch(i);
                bool pressed;
                bool released;
                PointerEventData data = ReadTouch(touch, out pressed, out released);
                ProcessTouchPress(data, pressed, released);
                if (!released)
                {
                    UpdateHover(data);
                    UpdateDrag(data);
                }
                else
                {
                    ForgetPointer(data);
                }
            }
        }

        void ProcessTouchPress(PointerEventData data, bool pressed, bool released)
        {
            GameObject over = data.pointerCurrentRaycast.gameObject;
            if (pressed)
            {
                BeginPress(data);
                DeselectUnlessSelectable(over, data);
                // A touch hovers its object before the press arrives.
                if (data.pointerEnter != over)
                {
                    UpdateHoverTarget(data, over);
                    data.pointerEnter = over;
                }
                DeliverPress(data, over);
            }
            if (released)
            {
                DeliverRelease(data, over);
                EventDispatch.SendUpHierarchy(data.pointerEnter, data, EventDispatch.pointerExitFunction);
                data.pointerEnter = null;
            }
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("Touch input module");
            foreach (KeyValuePair<int, PointerEventData> entry in pointerData)
                text.AppendLine(entry.ToString());
            return text.ToString();
        }
    }
}
