using System;
using System.Collections.Generic;
using System.Text;
using OrvixEngine;

namespace OrvixEngine.EventSystems
{
    // Runs the UI's input processing: ticks the input modules, lets one of
    // them process the frame's input, owns the selection and sorts what the
    // raycasters find under a pointer. One event system is current at a time.
    public class EventSystem : UIComponentBase
    {
        readonly List<InputModuleBase> m_InputModules = new List<InputModuleBase>();
        InputModuleBase m_ActiveModule;
        [SerializeField] GameObject m_FirstSelection;
        GameObject m_Selection;
        GameObject m_PreviousSelection;
        BaseEventData m_SharedBaseEventData;
        [SerializeField] bool m_NavigationEnabled = true;
        [SerializeField] int m_DragThresholdPixels = 5;
        bool m_SelectionChanging;

        static readonly Comparison<RaycastResult> s_RaycastComparison = CompareRaycastResults;

        public static EventSystem current { get; set; }

        public bool navigationEnabled
        {
            get { return m_NavigationEnabled; }
            set { m_NavigationEnabled = value; }
        }

        public int dragThresholdPixels
        {
            get { return m_DragThresholdPixels; }
            set { m_DragThresholdPixels = value; }
        }

        public GameObject firstSelection
        {
            get { return m_FirstSelection; }
            set { m_FirstSelection = value; }
        }

        public InputModuleBase activeModule { get { return m_ActiveModule; } }
        public GameObject selection { get { return m_Selection; } }
        public GameObject previousSelection { get { return m_PreviousSelection; } }
        public bool selectionChanging { get { return m_SelectionChanging; } }

        public void RefreshModules()
        {
            m_InputModules.Clear();
            GetComponents(m_InputModules);
            for (int i = m_InputModules.Count - 1; i >= 0; --i)
            {
                if (m_InputModules[i] == null || !m_InputModules[i].IsActive())
                    m_InputModules.RemoveAt(i);
            }
        }

        // A deselect or select handler that changes the selection again is
        // refused: the selection it asked for is not applied.
        public void SelectObject(GameObject target, BaseEventData data)
        {
            if (m_SelectionChanging)
            {
                Debug.LogError("Attempting to select " + target + " while already selecting an object.");
                return;
            }
            m_SelectionChanging = true;
            try
            {
                if (target == m_Selection)
                    return;
                EventDispatch.Send(m_Selection, data, EventDispatch.deselectFunction);
                m_PreviousSelection = m_Selection;
                m_Selection = target;
                EventDispatch.Send(target, data, EventDispatch.selectFunction);
            }
            finally
            {
                m_SelectionChanging = false;
            }
        }

        public void SelectObject(GameObject target)
        {
            SelectObject(target, GetSharedEventData());
        }

        public BaseEventData GetSharedEventData()
        {
            if (m_SharedBaseEventData == null)
                m_SharedBaseEventData = new BaseEventData(this);
            return m_SharedBaseEventData;
        }

        // Every active raycaster's hits for the pointer, front first.
        public void CollectHits(PointerEventData data, List<RaycastResult> results)
        {
            results.Clear();
            List<RaycasterBase> raycasters = RaycasterRegistry.GetRaycasters();
            for (int i = 0; i < raycasters.Count; ++i)
            {
                RaycasterBase raycaster = raycasters[i];
                if (raycaster == null || !raycaster.IsActive())
                    continue;
                raycaster.Raycast(data, results);
            }
            results.Sort(s_RaycastComparison);
        }

        public bool IsPointerOverUI(int pointerId)
        {
            return m_ActiveModule != null && m_ActiveModule.IsPointerOverUI(pointerId);
        }

        public bool IsPointerOverUI()
        {
            return IsPointerOverUI(-1);
        }

        // Negative puts a first: the nearer camera layer, the higher
        // priorities, sorting layer, order and depth, then the smaller distance and index.
        public static int CompareRaycastResults(RaycastResult a, RaycastResult b)
        {
            if (a.module != b.module)
            {
                Camera aCamera = a.module != null ? a.module.eventCamera : null;
                Camera bCamera = b.module != null ? b.module.eventCamera : null;
                if (aCamera != null && bCamera != null && aCamera.depth != bCamera.depth)
                    return aCamera.depth < bCamera.depth ? 1 : -1;
                int aSort = a.module != null ? a.module.sortOrderPriority : int.MinValue;
                int bSort = b.module != null ? b.module.sortOrderPriority : int.MinValue;
                if (aSort != bSort)
                    return bSort.CompareTo(aSort);
                int aRender = a.module != null ? a.module.renderOrderPriority : int.MinValue;
                int bRender = b.module != null ? b.module.renderOrderPriority : int.MinValue;
                if (aRender != bRender)
                    return bRender.CompareTo(aRender);
            }
            if (a.sortingLayer != b.sortingLayer)
                return b.sortingLayer.CompareTo(a.sortingLayer);
            if (a.sortingOrder != b.sortingOrder)
                return b.sortingOrder.CompareTo(a.sortingOrder);
            if (a.depth != b.depth)
                return b.depth.CompareTo(a.depth);
            if (a.distance != b.distance)
                return a.distance.CompareTo(b.distance);
            return a.index.CompareTo(b.index);
        }

        protected override void OnEnable()
        {
            base.OnEnable();
            if (current == null)
                current = this;
        }

        protected override void OnDisable()
        {
            if (m_ActiveModule != null)
            {
                m_ActiveModule.OnModuleDeactivated();
                m_ActiveModule = null;
            }
            if (current == this)
                current = null;
            base.OnDisable();
        }

        void TickModules()
        {
            for (int i = 0; i < m_InputModules.Count; ++i)
            {
                if (m_InputModules[i] != null)
                    m_InputModules[i].TickModule();
            }
        }

        protected virtual void Update()
        {
            if (current != this)
                return;
            TickModules();
            bool changed = false;
            for (int i = 0; i < m_InputModules.Count; ++i)
            {
                InputModuleBase module = m_InputModules[i];
                if (module != null && module.IsSupported() && module.WantsActivation())
                {
                    if (m_ActiveModule != module)
                    {
                        ChangeModule(module);
                        changed = true;
                    }
                    break;
                }
            }
            if (m_ActiveModule == null)
            {
                for (int i = 0; i < m_InputModules.Count; ++i)
                {
                    InputModuleBase module = m_InputModules[i];
                    if (module != null && module.IsSupported())
                    {
                        ChangeModule(module);
                        changed = true;
                        break;
                    }
                }
            }
            if (!changed && m_ActiveModule != null)
                m_ActiveModule.ProcessInput();
        }

        void ChangeModule(InputModuleBase module)
        {
            if (m_ActiveModule == module)
                return;
            if (m_ActiveModule != null)
                m_ActiveModule.OnModuleDeactivated();
            if (module != null)
                module.OnModuleActivated();
            m_ActiveModule = module;
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.AppendLine("<b>Selected:</b>" + m_Selection);
            text.AppendLine("<b>Previously selected:</b>" + m_PreviousSelection);
            text.AppendLine();
            text.AppendLine();
            text.AppendLine(m_ActiveModule != null ? m_ActiveModule.ToString() : "No module");
            return text.ToString();
        }
    }

    // The enabled raycasters, in registration order, without duplicates.
    public static class RaycasterRegistry
    {
        static readonly List<RaycasterBase> s_Raycasters = new List<RaycasterBase>();

        public static void AddRaycaster(RaycasterBase raycaster)
        {
            if (!s_Raycasters.Contains(raycaster))
                s_Raycasters.Add(raycaster);
        }

        public static void RemoveRaycaster(RaycasterBase raycaster)
        {
            s_Raycasters.Remove(raycaster);
        }

        public static List<RaycasterBase> GetRaycasters()
        {
            return s_Raycasters;
        }
    }
}
