using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    public enum ButtonFrameState
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3,
    }

    // What one mouse button did this frame, with its pointer data.
    public class ButtonFrameRecord
    {
        public PointerEventData buttonData;
        public ButtonFrameState state;

        public bool PressedThisFrame()
        {
            return state == ButtonFrameState.Pressed || state == ButtonFrameState.PressedAndReleased;
        }

        public bool ReleasedThisFrame()
        {
            return state == ButtonFrameState.Released || state == ButtonFrameState.PressedAndReleased;
        }
    }

    public class TrackedButton
    {
        public ButtonFrameRecord frameRecord;
        public PointerButton button;
    }

    // The mouse buttons of the current frame.
    public class MouseFrameState
    {
        readonly List<TrackedButton> m_Buttons = new List<TrackedButton>();

        public bool AnyPressesThisFrame()
        {
            for (int i = 0; i < m_Buttons.Count; ++i)
            {
                if (m_Buttons[i].frameRecord.PressedThisFrame())
                    return true;
            }
            return false;
        }

        public bool AnyReleasesThisFrame()
        {
            for (int i = 0; i < m_Buttons.Count; ++i)
            {
                if (m_Buttons[i].frameRecord.ReleasedThisFrame())
                    return true;
            }
            return false;
        }

        public TrackedButton GetButtonState(PointerButton button)
        {
            for (int i = 0; i < m_Buttons.Count; ++i)
            {
                if (m_Buttons[i].button == button)
                    return m_Buttons[i];
            }
            TrackedButton tracked = new TrackedButton { button = button, frameRecord = new ButtonFrameRecord() };
            m_Buttons.Add(tracked);
            return tracked;
        }

        public void SetButtonState(PointerButton button, ButtonFrameState state, PointerEventData data)
        {
            ButtonFrameRecord record = GetButtonState(button).frameRecord;
            record.state = state;
            record.buttonData = data;
        }
    }

    // An input module for pointers: one pointer data per pointer id, the
    // object under each pointer, hovering and dragging.
    public abstract class PointerModuleBase : InputModuleBase
    {
        public const int kMouseLeftId = -1;
        public const int kMouseRightId = -2;
        public const int kMouseMiddleId = -3;
        // Presses of one object closer together than this count as one run of clicks.
        public const float kClickInterval = 0.3f;

        protected readonly Dictionary<int, PointerEventData> pointerData = new Dictionary<int, PointerEventData>();
        readonly MouseFrameState m_MouseFrameState = new MouseFrameState();

        protected bool FindOrCreatePointerData(int id, out PointerEventData data, bool create)
        {
            if (pointerData.TryGetValue(id, out data))
                return false;
            if (!create)
            {
                data = null;
                return false;
            }
            data = new PointerEventData(eventSystem) { pointerId = id };
            pointerData.Add(id, data);
            return true;
        }

        protected void ForgetPointer(PointerEventData data)
        {
            pointerData.Remove(data.pointerId);
        }

        protected PointerEventData LookupPointerData(int id)
        {
            PointerEventData data;
            FindOrCreatePointerData(id, out data, false);
            return data;
        }

        // The first frame a touch is seen counts as a press, whatever its phase.
        protected PointerEventData ReadTouch(Touch touch, out bool pressed, out bool released)
        {
            PointerEventData data;
            bool created = FindOrCreatePointerData(touch.fingerId, out data, true);
            data.Reset();
            pressed = created || touch.phase == TouchPhase.Began;
            released = touch.phase == TouchPhase.Canceled || touch.phase == TouchPhase.Ended;
            if (created)
                data.position = touch.position;
            data.delta = pressed ? Vector2.zero : touch.position - data.position;
            data.position = touch.position;
            data.button = PointerButton.Left;
            FindCurrentHit(data);
            return data;
        }

        void FindCurrentHit(PointerEventData data)
        {
            if (eventSystem != null)
                eventSystem.CollectHits(data, hitCache);
            data.pointerCurrentRaycast = FirstValidHit(hitCache);
            hitCache.Clear();
        }

        protected virtual MouseFrameState ReadMouseState()
        {
            PointerEventData left;
            bool created = FindOrCreatePointerData(kMouseLeftId, out left, true);
            left.Reset();
            Vector2 position = Input.mousePosition;
            if (created)
                left.position = position;
            left.delta = position - left.position;
            left.position = position;
            left.scrollDelta = Input.mouseScrollDelta;
            left.button = PointerButton.Left;
            FindCurrentHit(left);

            PointerEventData right;
            FindOrCreatePointerData(kMouseRightId, out right, true);
            CopyPointerState(left, right);
            right.button = PointerButton.Right;

            PointerEventData middle;
            FindOrCreatePointerData(kMouseMiddleId, out middle, true);
            CopyPointerState(left, middle);
            middle.button = PointerButton.Middle;

            m_MouseFrameState.SetButtonState(PointerButton.Left, ButtonStateThisFrame(0), left);
            m_MouseFrameState.SetButtonState(PointerButton.Right, ButtonStateThisFrame(1), right);
            m_MouseFrameState.SetButtonState(PointerButton.Middle, ButtonStateThisFrame(2), middle);
            return m_MouseFrameState;
        }

        protected void CopyPointerState(PointerEventData from, PointerEventData to)
        {
            to.position = from.position;
            to.delta = from.delta;
            to.scrollDelta = from.scrollDelta;
            to.pointerCurrentRaycast = from.pointerCurrentRaycast;
            to.pointerEnter = from.pointerEnter;
        }

        public static ButtonFrameState ButtonStateThisFrame(int button)
        {
            bool down = Input.GetMouseButtonDown(button);
            bool up = Input.GetMouseButtonUp(button);
            if (down && up)
                return ButtonFrameState.PressedAndReleased;
            if (down)
                return ButtonFrameState.Pressed;
            if (up)
                return ButtonFrameState.Released;
            return ButtonFrameState.NotChanged;
        }

        public static bool DragThresholdPassed(Vector2 pressPosition, Vector2 position, float threshold, bool useThreshold)
        {
            if (!useThreshold)
                return true;
            return (pressPosition - position).squaredLength >= threshold * threshold;
        }

        protected virtual void UpdateHover(PointerEventData data)
        {
            UpdateHoverTarget(data, data.pointerCurrentRaycast.gameObject);
        }

        // A drag starts only in a frame in which the pointer moves.
        protected virtual void UpdateDrag(PointerEventData data)
        {
            bool moving = data.IsPointerMoving();
            if (moving && data.pointerDrag != null && !data.dragging &&
                DragThresholdPassed(data.pressPosition, data.position, eventSystem.dragThresholdPixels,
                                    data.useDragThreshold))
            {
                EventDispatch.Send(data.pointerDrag, data, EventDispatch.beginDragFunction);
                data.dragging = true;
            }
            if (data.dragging && moving && data.pointerDrag != null)
            {
                if (data.pointerPress != data.pointerDrag)
                {
                    EventDispatch.Send(data.pointerPress, data, EventDispatch.pointerUpFunction);
                    data.eligibleForClick = false;
                    data.pointerPress = null;
                    data.rawPointerPress = null;
                }
                EventDispatch.Send(data.pointerDrag, data, EventDispatch.dragFunction);
            }
        }

        public override bool IsPointerOverUI(int pointerId)
        {
            PointerEventData data = LookupPointerData(pointerId);
            return data != null && data.pointerEnter != null;
        }

        protected void ResetPointersAndSelection()
        {
            BaseEventData data = GetBaseEventData();
            foreach (PointerEventData pointer in pointerData.Values)
                UpdateHoverTarget(pointer, null);
            pointerData.Clear();
            if (eventSystem != null)
                eventSystem.SelectObject(null, data);
        }

        // A press away from the selection (or from anything selectable) clears it.
        protected void DeselectUnlessSelectable(GameObject currentOver, BaseEventData data)
        {
            GameObject selectable = EventDispatch.FindHandlerUpHierarchy<ISelectHandler>(currentOver);
            if (selectable != eventSystem.selection)
                eventSystem.SelectObject(null, data);
        }

        // The press half shared by the mouse and touch modules (after their
        // own first steps): down up the hierarchy, click counting, the drag target.
        protected void DeliverPress(PointerEventData data, GameObject over)
        {
            GameObject pressed = EventDispatch.SendUpHierarchy(over, data, EventDispatch.pointerDownFunction);
            if (pressed == null)
                pressed = EventDispatch.FindHandlerUpHierarchy<IPointerClickHandler>(over);
            float time = Time.unscaledTime;
            if (pressed == data.lastPress)
            {
                data.clickCount = time - data.clickTime < kClickInterval ? data.clickCount + 1 : 1;
                data.clickTime = time;
            }
            else
            {
                data.clickCount = 1;
            }
            data.pointerPress = pressed;
            data.rawPointerPress = over;
            data.clickTime = time;
            data.pointerDrag = EventDispatch.FindHandlerUpHierarchy<IDragHandler>(over);
            if (data.pointerDrag != null)
                EventDispatch.Send(data.pointerDrag, data, EventDispatch.initializePotentialDragFunction);
        }

        protected static void BeginPress(PointerEventData data)
        {
            data.eligibleForClick = true;
            data.delta = Vector2.zero;
            data.dragging = false;
            data.useDragThreshold = true;
            data.pressPosition = data.position;
            data.pointerPressRaycast = data.pointerCurrentRaycast;
        }

        // The release half shared by both modules: up, then a click or a drop,
        // then the end of the drag. The drop goes to the first object from
        // the one under the pointer upward that takes drops.
        protected void DeliverRelease(PointerEventData data, GameObject over)
        {
            EventDispatch.Send(data.pointerPress, data, EventDispatch.pointerUpFunction);
            GameObject clickable = EventDispatch.FindHandlerUpHierarchy<IPointerClickHandler>(over);
            if (data.pointerPress == clickable && data.eligibleForClick)
                EventDispatch.Send(data.pointerPress, data, EventDispatch.pointerClickFunction);
            else if (data.pointerDrag != null)
                EventDispatch.SendUpHierarchy(over, data, EventDispatch.dropFunction);
            data.eligibleForClick = false;
            data.pointerPress = null;
            data.rawPointerPress = null;
            if (data.pointerDrag != null && data.dragging)
                EventDispatch.Send(data.pointerDrag, data, EventDispatch.endDragFunction);
            data.dragging = false;
            data.pointerDrag = null;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder("<b>Pointer Input Module of type: </b>" + GetType());
            text.AppendLine();
            foreach (KeyValuePair<int, PointerEventData> entry in pointerData)
            {
                if (entry.Value == null)
                    continue;
                text.AppendLine("<B>Pointer:</b> " + entry.Key);
                text.AppendLine(entry.Value.ToString());
            }
            return text.ToString();
        }
    }
}
