using System.Collections.Generic;

namespace OrvixEngine.UI
{
    // The graphics that belong to each canvas, for the graphic raycaster.
    // A canvas keeps its (maybe empty) set once it had one.
    public class CanvasGraphicRegistry
    {
        static CanvasGraphicRegistry s_Instance;
        static readonly List<Graphic> s_EmptyGraphicList = new List<Graphic>();

        readonly Dictionary<Canvas, IndexedUniqueList<Graphic>> m_GraphicsByCanvas =
            new Dictionary<Canvas, IndexedUniqueList<Graphic>>();

        protected CanvasGraphicRegistry()
        {
        }

        public static CanvasGraphicRegistry instance
        {
            get
            {
                if (s_Instance == null)
                    s_Instance = new CanvasGraphicRegistry();
                return s_Instance;
            }
        }

        public static void RegisterGraphicForCanvas(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            Dictionary<Canvas, IndexedUniqueList<Graphic>> sets = instance.m_GraphicsByCanvas;
            IndexedUniqueList<Graphic> graphics;
            if (!sets.TryGetValue(canvas, out graphics))
            {
                graphics = new IndexedUniqueList<Graphic>();
                sets.Add(canvas, graphics);
            }
            graphics.AddUnique(graphic);
        }

        public static void UnregisterGraphicForCanvas(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            IndexedUniqueList<Graphic> graphics;
            if (instance.m_GraphicsByCanvas.TryGetValue(canvas, out graphics))
                graphics.Remove(graphic);
        }

        // Read by index only; callers do not change it.
        public static IList<Graphic> GetGraphicsForCanvas(Canvas canvas)
        {
            IndexedUniqueList<Graphic> graphics;
            if (instance.m_GraphicsByCanvas.TryGetValue(canvas, out graphics))
                return graphics;
            return s_EmptyGraphicList;
        }
    }
}
