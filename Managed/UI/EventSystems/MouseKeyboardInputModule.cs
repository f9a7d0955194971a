using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // A mouse with up to three buttons, and key or pad navigation through the
    // input manager's axes and buttons. Here it takes part only when allowed on mobile.
    public class MouseKeyboardInputModule : PointerModuleBase
    {
        [SerializeField] string m_HorizontalAxis = "Horizontal";
        [SerializeField] string m_VerticalAxis = "Vertical";
        [SerializeField] string m_SubmitButton = "Submit";
        [SerializeField] string m_CancelButton = "Cancel";
        float m_NextNavigationTime;
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        [SerializeField] float m_ActionsPerSecond = 10;
        [SerializeField] bool m_AllowOnMobile;

        public string horizontalAxis { get { return m_HorizontalAxis; } set { m_HorizontalAxis = value; } }
        public string verticalAxis { get { return m_VerticalAxis; } set { m_VerticalAxis = value; } }
        public string submitButton { get { return m_SubmitButton; } set { m_SubmitButton = value; } }
        public string cancelButton { get { return m_CancelButton; } set { m_CancelButton = value; } }
        public float nextNavigationTime { get { return m_NextNavigationTime; } set { m_NextNavigationTime = value; } }
        public Vector2 lastMousePosition { get { return m_LastMousePosition; } set { m_LastMousePosition = value; } }
        public Vector2 mousePosition { get { return m_MousePosition; } set { m_MousePosition = value; } }
        public float actionsPerSecond { get { return m_ActionsPerSecond; } set { m_ActionsPerSecond = value; } }
        public bool allowOnMobile { get { return m_AllowOnMobile; } set { m_AllowOnMobile = value; } }
        public int inputMode { get { return 0; } }

        public override void TickModule()
        {
            m_LastMousePosition = m_MousePosition;
            m_MousePosition = Input.mousePosition;
        }

        public override bool IsSupported()
        {
            return m_AllowOnMobile;
        }

        public override bool WantsActivation()
        {
            if (!base.WantsActivation())
                return false;
            bool wants = Input.GetButtonDown(m_SubmitButton);
            wants |= Input.GetButtonDown(m_CancelButton);
            wants |= !Mathf.NearlyEqual(Input.GetAxisRaw(m_HorizontalAxis), 0f);
            wants |= !Mathf.NearlyEqual(Input.GetAxisRaw(m_VerticalAxis), 0f);
            wants |= (m_MousePosition - m_LastMousePosition).squaredLength > 0f;
            wants |= Input.GetMouseButtonDown(0);
            return wants;
        }

        public override void OnModuleActivated()
        {
            Vector2 position = Input.mousePosition;
            m_MousePosition = position;
            m_LastMousePosition = position;
            GameObject toSelect = eventSystem.selection;
            if (toSelect == null)
                toSelect = eventSystem.previousSelection;
            if (toSelect == null)
                toSelect = eventSystem.firstSelection;
            eventSystem.SelectObject(toSelect, GetBaseEventData());
        }

        public override void OnModuleDeactivated()
        {
            ResetPointersAndSelection();
        }

        // A used update-selected event suppresses the frame's navigation; a
        // used move suppresses submit and cancel. The mouse always runs.
        public override void ProcessInput()
        {
            bool used = SendUpdateToSelection();
            if (eventSystem.navigationEnabled)
            {
                if (!used)
                    used = SendMoveToSelection();
                if (!used)
                    SendSubmitCancelToSelection();
            }
            ProcessMouse();
        }

        bool SendUpdateToSelection()
        {
            if (eventSystem.selection == null)
                return false;
            BaseEventData data = GetBaseEventData();
            EventDispatch.Send(eventSystem.selection, data, EventDispatch.updateSelectedFunction);
            return data.used;
        }

        bool SendMoveToSelection()
        {
            float time = Time.unscaledTime;
            if (!MoveAllowed(time))
                return false;
            Vector2 move = ReadMoveVector();
            NavigationEventData data = GetNavigationEventData(move.x, move.y, kDefaultDeadZone);
            if (!Mathf.NearlyEqual(data.moveVector.x, 0f) || !Mathf.NearlyEqual(data.moveVector.y, 0f))
                EventDispatch.Send(eventSystem.selection, data, EventDispatch.moveFunction);
            m_NextNavigationTime = time + 1f / m_ActionsPerSecond;
            return data.used;
        }

        bool MoveAllowed(float time)
        {
            return Input.GetButtonDown(m_HorizontalAxis) || Input.GetButtonDown(m_VerticalAxis) || m_NextNavigationTime < time;
        }

        Vector2 ReadMoveVector()
        {
            Vector2 move = new Vector2(Input.GetAxisRaw(m_HorizontalAxis), Input.GetAxisRaw(m_VerticalAxis));
            if (Input.GetButtonDown(m_HorizontalAxis))
            {
                if (move.x < 0)
                    move.x = -1f;
                if (move.x > 0)
                    move.x = 1f;
            }
            if (Input.GetButtonDown(m_VerticalAxis))
            {
                if (move.y < 0)
                    move.y = -1f;
                if (move.y > 0)
                    move.y = 1f;
            }
            return move;
        }

        bool SendSubmitCancelToSelection()
        {
            if (eventSystem.selection == null)
                return false;
            BaseEventData data = GetBaseEventData();
            if (Input.GetButtonDown(m_SubmitButton))
                EventDispatch.Send(eventSystem.selection, data, EventDispatch.submitFunction);
            if (Input.GetButtonDown(m_CancelButton))
                EventDispatch.Send(eventSystem.selection, data, EventDispatch.cancelFunction);
            return data.used;
        }

        static bool MouseWasUsed(bool pressed, bool released, PointerEventData data)
        {
            return pressed || released || data.IsPointerMoving() || data.IsScrolling();
        }

        void ProcessMouse()
        {
            MouseFrameState mouse = ReadMouseState();
            bool pressed = mouse.AnyPressesThisFrame();
            bool released = mouse.AnyReleasesThisFrame();
            ButtonFrameRecord left = mouse.GetButtonState(PointerButton.Left).frameRecord;
            if (!MouseWasUsed(pressed, released, left.buttonData))
                return;
            ProcessButtonPress(left);
            UpdateHover(left.buttonData);
            UpdateDrag(left.buttonData);
            ButtonFrameRecord right = mouse.GetButtonState(PointerButton.Right).frameRecord;
            ProcessButtonPress(right);
            UpdateDrag(right.buttonData);
            ButtonFrameRecord middle = mouse.GetButtonState(PointerButton.Middle).frameRecord;
            ProcessButtonPress(middle);
            UpdateDrag(middle.buttonData);
            if (!Mathf.NearlyEqual(left.buttonData.scrollDelta.squaredLength, 0f))
            {
                GameObject scrolled =
                    EventDispatch.FindHandlerUpHierarchy<IScrollHandler>(left.buttonData.pointerCurrentRaycast.gameObject);
                EventDispatch.Send(scrolled, left.buttonData, EventDispatch.scrollFunction);
            }
        }

        void ProcessButtonPress(ButtonFrameRecord record)
        {
            PointerEventData data = record.buttonData;
            GameObject over = data.pointerCurrentRaycast.gameObject;
            if (record.PressedThisFrame())
            {
                BeginPress(data);
                DeselectUnlessSelectable(over, data);
                DeliverPress(data, over);
            }
            if (record.ReleasedThisFrame())
            {
                DeliverRelease(data, over);
                // The hover is rebuilt from scratch on the object under the pointer.
                if (over != data.pointerEnter)
                {
                    UpdateHoverTarget(data, null);
                    UpdateHoverTarget(data, over);
                }
            }
        }
    }
}
