using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.Events;

namespace OrvixEngine.EventSystems
{
    public enum CallbackEventKind
    {
        PointerEnter = 0,
        PointerExit = 1,
        PointerDown = 2,
        PointerUp = 3,
        PointerClick = 4,
        Drag = 5,
        Drop = 6,
        Scroll = 7,
        UpdateSelected = 8,
        Select = 9,
        Deselect = 10,
        Move = 11,
        InitializePotentialDrag = 12,
        BeginDrag = 13,
        EndDrag = 14,
        Submit = 15,
        Cancel = 16,
    }

    [Serializable]
    public class CallbackEvent : OrvixEvent<BaseEventData>
    {
    }

    [Serializable]
    public class CallbackEntry
    {
        public CallbackEvent callback = new CallbackEvent();
        public CallbackEventKind eventKind = CallbackEventKind.PointerClick;
    }

    // Reacts to every UI event kind by invoking the stored callbacks of that kind.
    public class EventCallbackComponent : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                          IPointerUpHandler, IPointerClickHandler, IInitializePotentialDragHandler,
                                          IBeginDragHandler, IDragHandler, IEndDragHandler, IDropHandler, IScrollHandler,
                                          IUpdateSelectedHandler, ISelectHandler, IDeselectHandler, IMoveHandler,
                                          ISubmitHandler, ICancelHandler
    {
        [SerializeField] List<CallbackEntry> m_Entries;

        public List<CallbackEntry> entries
        {
            get { return m_Entries; }
            set { m_Entries = value; }
        }

        void Dispatch(CallbackEventKind kind, BaseEventData data)
        {
            if (m_Entries == null)
                return;
            int count = m_Entries.Count;
            for (int i = 0; i < count; ++i)
            {
                CallbackEntry entry = m_Entries[i];
                if (entry.eventKind == kind && entry.callback != null)
                    entry.callback.Invoke(data);
            }
        }

        public virtual void HandlePointerEnter(PointerEventData eventData) { Dispatch(CallbackEventKind.PointerEnter, eventData); }
        public virtual void HandlePointerExit(PointerEventData eventData) { Dispatch(CallbackEventKind.PointerExit, eventData); }
        public virtual void HandlePointerDown(PointerEventData eventData) { Dispatch(CallbackEventKind.PointerDown, eventData); }
        public virtual void HandlePointerUp(PointerEventData eventData) { Dispatch(CallbackEventKind.PointerUp, eventData); }
        public virtual void HandlePointerClick(PointerEventData eventData) { Dispatch(CallbackEventKind.PointerClick, eventData); }
        public virtual void HandleInitializePotentialDrag(PointerEventData eventData)
        {
            Dispatch(CallbackEventKind.InitializePotentialDrag, eventData);
        }
        public virtual void HandleBeginDrag(PointerEventData eventData) { Dispatch(CallbackEventKind.BeginDrag, eventData); }
        public virtual void HandleDrag(PointerEventData eventData) { Dispatch(CallbackEventKind.Drag, eventData); }
        public virtual void HandleEndDrag(PointerEventData eventData) { Dispatch(CallbackEventKind.EndDrag, eventData); }
        public virtual void HandleDrop(PointerEventData eventData) { Dispatch(CallbackEventKind.Drop, eventData); }
        public virtual void HandleScroll(PointerEventData eventData) { Dispatch(CallbackEventKind.Scroll, eventData); }
        public virtual void HandleUpdateSelected(BaseEventData eventData) { Dispatch(CallbackEventKind.UpdateSelected, eventData); }
        public virtual void HandleSelect(BaseEventData eventData) { Dispatch(CallbackEventKind.Select, eventData); }
        public virtual void HandleDeselect(BaseEventData eventData) { Dispatch(CallbackEventKind.Deselect, eventData); }
        public virtual void HandleMove(NavigationEventData eventData) { Dispatch(CallbackEventKind.Move, eventData); }
        public virtual void HandleSubmit(BaseEventData eventData) { Dispatch(CallbackEventKind.Submit, eventData); }
        public virtual void HandleCancel(BaseEventData eventData) { Dispatch(CallbackEventKind.Cancel, eventData); }
    }
}
