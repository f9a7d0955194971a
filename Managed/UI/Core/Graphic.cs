using System.Collections.Generic;
using OrvixEngine.EventSystems;
using OrvixEngine.Events;

namespace OrvixEngine.UI
{
    // The base of every UI component that draws. Changes mark it dirty; the
    // rebuild registry turns them into at most one mesh and one material
    // update per frame. It draws through the canvas renderer beside it, which
    // adding a graphic therefore adds too.
    [RequiredComponents(typeof(CanvasRenderer))]
    public abstract class Graphic : UIComponentBase, ICanvasElement
    {
        const int kVertexListCapacity = 300;

        static Material s_DefaultGraphicMaterial;
        protected static Texture2D s_WhiteTexture;
        static readonly SimpleObjectPool<List<UIVertex>> s_VertexListPool =
            new SimpleObjectPool<List<UIVertex>>(ReserveVertices, ClearVertices);

        [SerializeField] protected Material m_Material;
        [SerializeField] Color m_Color = Color.white;

        RectTransform m_RectTransform;
        CanvasRenderer m_CanvasRenderer;
        Canvas m_Canvas;
        EventAction m_OnLayoutDirty;
        EventAction m_OnVerticesDirty;
        EventAction m_OnMaterialDirty;
        readonly CoroutineTweenRunner<ColorTweenInfo> m_ColorTweenRunner;
        bool m_VerticesDirty;
        bool m_MaterialDirty;

        protected Graphic()
        {
            m_ColorTweenRunner = new CoroutineTweenRunner<ColorTweenInfo>();
            m_ColorTweenRunner.Init(this);
        }

        static void ReserveVertices(List<UIVertex> list)
        {
            if (list.Capacity < kVertexListCapacity)
                list.Capacity = kVertexListCapacity;
        }

        static void ClearVertices(List<UIVertex> list)
        {
            list.Clear();
        }

        public Color color
        {
            get { return m_Color; }
            set
            {
                if (SetIfChanged.SetColor(ref m_Color, value))
                    MarkVerticesDirty();
            }
        }

        public int depth
        {
            get { return canvasRenderer.absoluteDepth; }
        }

        public RectTransform rectTransform
        {
            get
            {
                if ((object)m_RectTransform == null)
                    m_RectTransform = GetComponent<RectTransform>();
                return m_RectTransform;
            }
        }

        public CanvasRenderer canvasRenderer
        {
            get
            {
                if (m_CanvasRenderer == null)
                    m_CanvasRenderer = GetComponent<CanvasRenderer>();
                return m_CanvasRenderer;
            }
        }

        public Canvas canvas
        {
            get
            {
                if (m_Canvas == null)
                    CacheCanvas();
                return m_Canvas;
            }
        }

        public static Material defaultGraphicMaterial
        {
            get
            {
                if (s_DefaultGraphicMaterial == null)
                    s_DefaultGraphicMaterial = Canvas.GetDefaultCanvasMaterial();
                return s_DefaultGraphicMaterial;
            }
        }

        public virtual Material defaultMaterial
        {
            get { return defaultGraphicMaterial; }
        }

        public virtual Material material
        {
            get { return m_Material != null ? m_Material : defaultMaterial; }
            set
            {
                if (m_Material == value)
                    return;
                m_Material = value;
                MarkMaterialDirty();
            }
        }

        public virtual Texture mainTexture
        {
            get { return s_WhiteTexture; }
        }

        public virtual Material renderMaterial
        {
            get
            {
                List<Component> modifiers = SharedListPool<Component>.Get();
                GetComponents(typeof(IRenderMaterialModifier), modifiers);
                Material m = material;
                for (int i = 0; i < modifiers.Count; ++i)
                    m = ((IRenderMaterialModifier)modifiers[i]).ModifyMaterial(m);
                SharedListPool<Component>.Release(modifiers);
                return m;
            }
        }

        public void AddLayoutDirtyListener(EventAction action)
        {
            m_OnLayoutDirty += action;
        }

        public void RemoveLayoutDirtyListener(EventAction action)
        {
            m_OnLayoutDirty -= action;
        }

        public void AddVerticesDirtyListener(EventAction action)
        {
            m_OnVerticesDirty += action;
        }

        public void RemoveVerticesDirtyListener(EventAction action)
        {
            m_OnVerticesDirty -= action;
        }

        public void AddMaterialDirtyListener(EventAction action)
        {
            m_OnMaterialDirty += action;
        }

        public void RemoveMaterialDirtyListener(EventAction action)
        {
            m_OnMaterialDirty -= action;
        }

        public virtual void MarkAllDirty()
        {
            MarkLayoutDirty();
            MarkVerticesDirty();
            MarkMaterialDirty();
        }

        public virtual void MarkLayoutDirty()
        {
            if (!IsActive())
                return;
            LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
            if (m_OnLayoutDirty != null)
                m_OnLayoutDirty();
        }

        public virtual void MarkVerticesDirty()
        {
            if (!IsActive())
                return;
            m_VerticesDirty = true;
            CanvasRebuildRegistry.RegisterForGraphicRebuild(this);
            if (m_OnVerticesDirty != null)
                m_OnVerticesDirty();
        }

        public virtual void MarkMaterialDirty()
        {
            if (!IsActive())
                return;
            m_MaterialDirty = true;
            CanvasRebuildRegistry.RegisterForGraphicRebuild(this);
            if (m_OnMaterialDirty != null)
                m_OnMaterialDirty();
        }

        public virtual void Rebuild(CanvasRebuildPhase phase)
        {
            if (phase != CanvasRebuildPhase.RenderPrepare)
                return;
            if (m_VerticesDirty)
            {
                RebuildGeometry();
                m_VerticesDirty = false;
            }
            if (m_MaterialDirty)
            {
                ApplyMaterial();
                m_MaterialDirty = false;
            }
        }

        protected virtual void RebuildGeometry()
        {
            List<UIVertex> vertices = s_VertexListPool.Get();
            RectTransform rect = rectTransform;
            if (rect != null)
            {
                Rect r = rect.rect;
                // Comparisons that are false for NaN skip the fill.
                if (r.width >= 0 && r.height >= 0)
                    FillVertices(vertices);
            }
            List<Component> effects = SharedListPool<Component>.Get();
            GetComponents(typeof(IVertexListModifier), effects);
            for (int i = 0; i < effects.Count; ++i)
                ((IVertexListModifier)effects[i]).ModifyVertices(vertices);
            SharedListPool<Component>.Release(effects);
            canvasRenderer.SetVertices(vertices);
            s_VertexListPool.Release(vertices);
        }

        // The plain rectangle, one quad over the pixel-adjusted rect.
        protected virtual void FillVertices(List<UIVertex> vertices)
        {
            Rect r = GetPixelAdjustedRect();
            float xMin = r.x, yMin = r.y, xMax = r.x + r.width, yMax = r.y + r.height;
            Color32 color32 = color;
            AddQuadVertex(vertices, xMin, yMin, 0, 0, color32);
            AddQuadVertex(vertices, xMin, yMax, 0, 1, color32);
            AddQuadVertex(vertices, xMax, yMax, 1, 1, color32);
            AddQuadVertex(vertices, xMax, yMin, 1, 0, color32);
        }

        static void AddQuadVertex(List<UIVertex> vertices, float x, float y, float u, float v, Color32 color32)
        {
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = color32;
            vertex.position = new Vector3(x, y, 0);
            vertex.uv0 = new Vector2(u, v);
            vertices.Add(vertex);
        }

        protected virtual void ApplyMaterial()
        {
            if (!IsActive())
                return;
            canvasRenderer.SetMaterial(renderMaterial, mainTexture);
        }

        public virtual void MatchNativeSize()
        {
        }

        public Rect GetPixelAdjustedRect()
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return rectTransform.rect;
            return RectTransformUtility.PixelAdjustRect(rectTransform, c);
        }

        public Vector2 PixelAdjustPoint(Vector2 point)
        {
            Canvas c = canvas;
            if (c == null || !c.pixelPerfect)
                return point;
            return RectTransformUtility.PixelAdjustPoint(point, transform, c);
        }

        void CacheCanvas()
        {
            List<Canvas> canvases = SharedListPool<Canvas>.Get();
            gameObject.GetComponentsInParent(false, canvases);
            if (canvases.Count > 0)
                m_Canvas = canvases[0];
            SharedListPool<Canvas>.Release(canvases);
        }

        // Canvas groups above one that ignores its parents are not asked;
        // other filters higher up still are.
        public virtual bool PassesRaycastFilters(Vector2 screenPoint, Camera eventCamera)
        {
            Transform t = transform;
            bool ignoreParentGroups = false;
            List<Component> components = SharedListPool<Component>.Get();
            while (t != null)
            {
                t.GetComponents(components);
                for (int i = 0; i < components.Count; ++i)
                {
                    IRaycastLocationFilter filter = components[i] as IRaycastLocationFilter;
                    if (filter == null)
                        continue;
                    bool ask = true;
                    CanvasGroup group = components[i] as CanvasGroup;
                    if ((object)group != null)
                    {
                        if (ignoreParentGroups)
                            ask = false;
                        else if (group.ignoreParentGroups)
                            ignoreParentGroups = true;
                    }
                    if (ask && !filter.IsRaycastLocationValid(screenPoint, eventCamera))
                    {
                        SharedListPool<Component>.Release(components);
                        return false;
                    }
                }
                t = t.parent;
            }
            SharedListPool<Component>.Release(components);
            return true;
        }

        public void FadeColorTo(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
        {
            FadeColorTo(targetColor, duration, ignoreTimeScale, useAlpha, true);
        }

        // Fades the canvas renderer's tint; the colour and the vertices stay.
        public void FadeColorTo(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useColour)
        {
            CanvasRenderer renderer = canvasRenderer;
            if (renderer == null || (!useAlpha && !useColour))
                return;
            Color current = renderer.GetColor();
            if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
                current.a == targetColor.a)
                return;
            ColorTweenChannels channels = useAlpha && useColour ? ColorTweenChannels.AllChannels
                : useColour ? ColorTweenChannels.ColourOnly : ColorTweenChannels.AlphaOnly;
            ColorTweenInfo tween = new ColorTweenInfo();
            tween.duration = duration;
            tween.startColor = renderer.GetColor();
            tween.targetColor = targetColor;
            tween.AddOnChangedCallback(renderer.SetColor);
            tween.ignoreTimeScale = ignoreTimeScale;
            tween.channels = channels;
            m_ColorTweenRunner.StartTween(tween);
        }

        public void FadeAlphaTo(float alpha, float duration, bool ignoreTimeScale)
        {
            FadeColorTo(BlackWithAlpha(alpha), duration, ignoreTimeScale, true, false);
        }

        public static Color BlackWithAlpha(float alpha)
        {
            return new Color(0, 0, 0, alpha);
        }

        void NotifySiblingsEnabledChanged()
        {
            List<Component> listeners = SharedListPool<Component>.Get();
            GetComponents(typeof(ISiblingGraphicListener), listeners);
            for (int i = 0; i < listeners.Count; ++i)
                ((ISiblingGraphicListener)listeners[i]).OnSiblingGraphicToggled();
            SharedListPool<Component>.Release(listeners);
        }

        protected override void OnEnable()
        {
            CacheCanvas();
            CanvasGraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            if (s_WhiteTexture == null)
                s_WhiteTexture = Texture2D.whiteTexture;
            MarkAllDirty();
            NotifySiblingsEnabledChanged();
        }

        protected override void OnDisable()
        {
            CanvasGraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            CanvasRebuildRegistry.UnregisterFromRebuild(this);
            if (canvasRenderer != null)
                canvasRenderer.Clear();
            LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
            NotifySiblingsEnabledChanged();
        }

        protected override void OnRectTransformDimensionsChange()
        {
            if (!gameObject.activeInHierarchy)
                return;
            if (CanvasRebuildRegistry.IsRebuildingLayout())
            {
                MarkVerticesDirty();
                return;
            }
            MarkVerticesDirty();
            MarkLayoutDirty();
        }

        protected override void OnBeforeTransformParentChanged()
        {
            CanvasGraphicRegistry.UnregisterGraphicForCanvas(canvas, this);
            LayoutRebuildEntry.RequestLayoutRebuild(rectTransform);
        }

        protected override void OnTransformParentChanged()
        {
            if (!IsActive())
                return;
            CacheCanvas();
            CanvasGraphicRegistry.RegisterGraphicForCanvas(canvas, this);
            MarkAllDirty();
        }

        protected override void OnDidApplyAnimationProperties()
        {
            MarkAllDirty();
        }
    }
}
