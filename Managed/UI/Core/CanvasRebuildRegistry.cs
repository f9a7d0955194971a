using System;

namespace OrvixEngine.UI
{
    public enum CanvasRebuildPhase
    {
        LayoutPrepare = 0,
        Layout = 1,
        LayoutFinish = 2,
        RenderPrepare = 3,
        RenderLate = 4
    }

    // What the rebuild registry calls on a queued element.
    public interface ICanvasElement
    {
        void Rebuild(CanvasRebuildPhase phase);

        Transform transform { get; }

        bool IsDestroyed();
    }

    // Rebuilds every queued element once, right before the canvases draw: three
    // layout phases over the layout queue, then two render phases over the
    // graphic queue.
    public class CanvasRebuildRegistry
    {
        static CanvasRebuildRegistry s_Instance;
        static readonly Comparison<ICanvasElement> s_CompareLayoutDepth = CompareLayoutDepth;
        static Predicate<ICanvasElement> s_IsGone;

        const string kGraphicRefused = "Graphic rebuild of {0} refused: the graphic rebuild is running.";
        const string kRemovalRefused = "Removal of {0} from the rebuild queues refused while its queue is being rebuilt.";

        readonly IndexedUniqueList<ICanvasElement> layoutQueue = new IndexedUniqueList<ICanvasElement>();
        readonly IndexedUniqueList<ICanvasElement> graphicQueue = new IndexedUniqueList<ICanvasElement>();
        bool performingLayout;
        bool performingGraphics;

        protected CanvasRebuildRegistry()
        {
            Canvas.willRenderCanvases += PerformRebuild;
        }

        public static CanvasRebuildRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasRebuildRegistry();
                return s_Instance;
            }
        }

        public static void RegisterForLayoutRebuild(ICanvasElement element)
        {
            instance.layoutQueue.AddUnique(element);
        }

        public static void RegisterForGraphicRebuild(ICanvasElement element)
        {
            CanvasRebuildRegistry registry = instance;
            if (registry.performingGraphics)
            {
                Debug.LogError(string.Format(kGraphicRefused, element));
                return;
            }
            registry.graphicQueue.AddUnique(element);
        }

        public static void UnregisterFromRebuild(ICanvasElement element)
        {
            CanvasRebuildRegistry registry = instance;
            if (registry.performingLayout)
                Debug.LogError(string.Format(kRemovalRefused, element));
            else
                registry.layoutQueue.Remove(element);
            if (registry.performingGraphics)
                Debug.LogError(string.Format(kRemovalRefused, element));
            else
                registry.graphicQueue.Remove(element);
        }

        public static bool IsRebuildingLayout()
        {
            return instance.performingLayout;
        }

        public static bool IsRebuildingGraphics()
        {
            return instance.performingGraphics;
        }

        static bool IsGone(ICanvasElement element)
        {
            return element == null || element.IsDestroyed();
        }

        void PerformRebuild()
        {
            if (s_IsGone == null)
                s_IsGone = IsGone;
            layoutQueue.RemoveAll(s_IsGone);
            graphicQueue.RemoveAll(s_IsGone);

            performingLayout = true;
            layoutQueue.Sort(s_CompareLayoutDepth);
            for (int phase = (int)CanvasRebuildPhase.LayoutPrepare; phase <= (int)CanvasRebuildPhase.LayoutFinish; ++phase)
                RunPhase(layoutQueue, (CanvasRebuildPhase)phase);
            layoutQueue.Clear();
            performingLayout = false;

            performingGraphics = true;
            RunPhase(graphicQueue, CanvasRebuildPhase.RenderPrepare);
            RunPhase(graphicQueue, CanvasRebuildPhase.RenderLate);
            graphicQueue.Clear();
            performingGraphics = false;
        }

        // The count is read again before every element: layout registrations
        // made during the run join it.
        static void RunPhase(IndexedUniqueList<ICanvasElement> queue, CanvasRebuildPhase phase)
        {
            for (int i = 0; i < queue.Count; ++i)
            {
                try
                {
                    ICanvasElement element = queue[i];
                    if (IsValidForRebuild(element))
                        element.Rebuild(phase);
                }
                catch (Exception e)
                {
                    Debug.LogException(e, queue[i].transform);
                }
            }
        }

        // An engine object whose native side is gone is not rebuilt.
        static bool IsValidForRebuild(ICanvasElement element)
        {
            if (element == null)
                return false;
            Object engineObject = element as Object;
            if ((object)engineObject != null)
                return engineObject != null;
            return true;
        }

        static int CompareLayoutDepth(ICanvasElement x, ICanvasElement y)
        {
            return CountParents(x.transform) - CountParents(y.transform);
        }

        static int CountParents(Transform transform)
        {
            if (transform == null)
                return 0;
            int count = 0;
            Transform parent = transform.parent;
            while (parent != null)
            {
                count++;
                parent = parent.parent;
            }
            return count;
        }
    }
}
