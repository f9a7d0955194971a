using System;
using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    public interface IEventSystemHandler
    {
    }

    public interface IPointerEnterHandler : IEventSystemHandler
    {
        void HandlePointerEnter(PointerEventData eventData);
    }

    public interface IPointerExitHandler : IEventSystemHandler
    {
        void HandlePointerExit(PointerEventData eventData);
    }

    public interface IPointerDownHandler : IEventSystemHandler
    {
        void HandlePointerDown(PointerEventData eventData);
    }

    public interface IPointerUpHandler : IEventSystemHandler
    {
        void HandlePointerUp(PointerEventData eventData);
    }

    public interface IPointerClickHandler : IEventSystemHandler
    {
        void HandlePointerClick(PointerEventData eventData);
    }

    public interface IBeginDragHandler : IEventSystemHandler
    {
        void HandleBeginDrag(PointerEventData eventData);
    }

    public interface IInitializePotentialDragHandler : IEventSystemHandler
    {
        void HandleInitializePotentialDrag(PointerEventData eventData);
    }

    public interface IDragHandler : IEventSystemHandler
    {
        void HandleDrag(PointerEventData eventData);
    }

    public interface IEndDragHandler : IEventSystemHandler
    {
        void HandleEndDrag(PointerEventData eventData);
    }

    public interface IDropHandler : IEventSystemHandler
    {
        void HandleDrop(PointerEventData eventData);
    }

    public interface IScrollHandler : IEventSystemHandler
    {
        void HandleScroll(PointerEventData eventData);
    }

    public interface IUpdateSelectedHandler : IEventSystemHandler
    {
        void HandleUpdateSelected(BaseEventData eventData);
    }

    public interface ISelectHandler : IEventSystemHandler
    {
        void HandleSelect(BaseEventData eventData);
    }

    public interface IDeselectHandler : IEventSystemHandler
    {
        void HandleDeselect(BaseEventData eventData);
    }

    public interface IMoveHandler : IEventSystemHandler
    {
        void HandleMove(NavigationEventData eventData);
    }

    public interface ISubmitHandler : IEventSystemHandler
    {
        void HandleSubmit(BaseEventData eventData);
    }

    public interface ICancelHandler : IEventSystemHandler
    {
        void HandleCancel(BaseEventData eventData);
    }

    public delegate void HandlerFunction<T>(T handler, BaseEventData eventData);

    // Finds the eligible handlers of an object (or of the first object up its
    // hierarchy that has one) and calls them.
    public static class EventDispatch
    {
        static readonly HandlerFunction<IPointerEnterHandler> s_PointerEnter =
            (h, d) => h.HandlePointerEnter(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IPointerExitHandler> s_PointerExit =
            (h, d) => h.HandlePointerExit(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IPointerDownHandler> s_PointerDown =
            (h, d) => h.HandlePointerDown(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IPointerUpHandler> s_PointerUp =
            (h, d) => h.HandlePointerUp(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IPointerClickHandler> s_PointerClick =
            (h, d) => h.HandlePointerClick(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IInitializePotentialDragHandler> s_InitializePotentialDrag =
            (h, d) => h.HandleInitializePotentialDrag(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IBeginDragHandler> s_BeginDrag =
            (h, d) => h.HandleBeginDrag(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IDragHandler> s_Drag = (h, d) => h.HandleDrag(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IEndDragHandler> s_EndDrag =
            (h, d) => h.HandleEndDrag(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IDropHandler> s_Drop = (h, d) => h.HandleDrop(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IScrollHandler> s_Scroll =
            (h, d) => h.HandleScroll(CastEventData<PointerEventData>(d));
        static readonly HandlerFunction<IUpdateSelectedHandler> s_UpdateSelected = (h, d) => h.HandleUpdateSelected(d);
        static readonly HandlerFunction<ISelectHandler> s_Select = (h, d) => h.HandleSelect(d);
        static readonly HandlerFunction<IDeselectHandler> s_Deselect = (h, d) => h.HandleDeselect(d);
        static readonly HandlerFunction<IMoveHandler> s_Move = (h, d) => h.HandleMove(CastEventData<NavigationEventData>(d));
        static readonly HandlerFunction<ISubmitHandler> s_Submit = (h, d) => h.HandleSubmit(d);
        static readonly HandlerFunction<ICancelHandler> s_Cancel = (h, d) => h.HandleCancel(d);

        static readonly OrvixEngine.UI.SimpleObjectPool<List<IEventSystemHandler>> s_HandlerListPool =
            new OrvixEngine.UI.SimpleObjectPool<List<IEventSystemHandler>>(null, list => list.Clear());
        // One ancestry list per walk: a handler may start another walk while
        // an outer one is still going through its own list.
        static readonly OrvixEngine.UI.SimpleObjectPool<List<Transform>> s_AncestryListPool =
            new OrvixEngine.UI.SimpleObjectPool<List<Transform>>(null, list => list.Clear());

        public static HandlerFunction<IPointerEnterHandler> pointerEnterFunction { get { return s_PointerEnter; } }
        public static HandlerFunction<IPointerExitHandler> pointerExitFunction { get { return s_PointerExit; } }
        public static HandlerFunction<IPointerDownHandler> pointerDownFunction { get { return s_PointerDown; } }
        public static HandlerFunction<IPointerUpHandler> pointerUpFunction { get { return s_PointerUp; } }
        public static HandlerFunction<IPointerClickHandler> pointerClickFunction { get { return s_PointerClick; } }
        public static HandlerFunction<IInitializePotentialDragHandler> initializePotentialDragFunction
        {
            get { return s_InitializePotentialDrag; }
        }
        public static HandlerFunction<IBeginDragHandler> beginDragFunction { get { return s_BeginDrag; } }
        public static HandlerFunction<IDragHandler> dragFunction { get { return s_Drag; } }
        public static HandlerFunction<IEndDragHandler> endDragFunction { get { return s_EndDrag; } }
        public static HandlerFunction<IDropHandler> dropFunction { get { return s_Drop; } }
        public static HandlerFunction<IScrollHandler> scrollFunction { get { return s_Scroll; } }
        public static HandlerFunction<IUpdateSelectedHandler> updateSelectedFunction { get { return s_UpdateSelected; } }
        public static HandlerFunction<ISelectHandler> selectFunction { get { return s_Select; } }
        public static HandlerFunction<IDeselectHandler> deselectFunction { get { return s_Deselect; } }
        public static HandlerFunction<IMoveHandler> moveFunction { get { return s_Move; } }
        public static HandlerFunction<ISubmitHandler> submitFunction { get { return s_Submit; } }
        public static HandlerFunction<ICancelHandler> cancelFunction { get { return s_Cancel; } }

        public static T CastEventData<T>(BaseEventData data) where T : class
        {
            T cast = data as T;
            if (cast == null)
                throw new ArgumentException("Event data of type " + (data == null ? "null" : data.GetType().Name) +
                                            " is not the expected " + typeof(T).Name);
            return cast;
        }

        // Calls every eligible handler of the target; whether there was one.
        public static bool Send<T>(GameObject target, BaseEventData data, HandlerFunction<T> function)
            where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Get();
            try
            {
                CollectHandlers<T>(target, handlers);
                for (int i = 0; i < handlers.Count; ++i)
                    function((T)handlers[i], data);
                return handlers.Count > 0;
            }
            finally
            {
                s_HandlerListPool.Release(handlers);
            }
        }

        // Delivers to the first object from root upward that has a handler; that object, or null.
        public static GameObject SendUpHierarchy<T>(GameObject root, BaseEventData data, HandlerFunction<T> function)
            where T : IEventSystemHandler
        {
            List<Transform> ancestry = s_AncestryListPool.Get();
            try
            {
                CollectAncestry(root, ancestry);
                for (int i = 0; i < ancestry.Count; ++i)
                {
                    GameObject candidate = ancestry[i].gameObject;
                    if (Send(candidate, data, function))
                        return candidate;
                }
                return null;
            }
            finally
            {
                s_AncestryListPool.Release(ancestry);
            }
        }

        public static GameObject FindHandlerUpHierarchy<T>(GameObject root) where T : IEventSystemHandler
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
            {
                if (HasHandler<T>(t.gameObject))
                    return t.gameObject;
            }
            return null;
        }

        public static bool HasHandler<T>(GameObject target) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Get();
            CollectHandlers<T>(target, handlers);
            int count = handlers.Count;
            s_HandlerListPool.Release(handlers);
            return count != 0;
        }

        static void CollectHandlers<T>(GameObject target, List<IEventSystemHandler> results) where T : IEventSystemHandler
        {
            if (results == null)
                throw new ArgumentException("The handler list cannot be null", "results");
            if (target == null || !target.activeInHierarchy)
                return;
            List<Component> components = OrvixEngine.UI.SharedListPool<Component>.Get();
            target.GetComponents(components);
            for (int i = 0; i < components.Count; ++i)
            {
                if (IsEligibleReceiver<T>(components[i]))
                    results.Add(components[i] as IEventSystemHandler);
            }
            OrvixEngine.UI.SharedListPool<Component>.Release(components);
        }

        static bool IsEligibleReceiver<T>(Component component) where T : IEventSystemHandler
        {
            if (!(component is T))
                return false;
            Behaviour behaviour = component as Behaviour;
            if (behaviour == null)
                return true;
            return behaviour.enabled && behaviour.isActiveAndEnabled;
        }

        static void CollectAncestry(GameObject root, List<Transform> chain)
        {
            chain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                chain.Add(t);
        }
    }
}
