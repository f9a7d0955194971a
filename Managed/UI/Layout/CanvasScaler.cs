using OrvixEngine;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    public enum CanvasScaleMode
    {
        FixedPixelSize = 0,
        ScaleWithScreen = 1,
        FixedPhysicalSize = 2
    }

    public enum ScreenFitMode
    {
        BlendWidthHeight = 0,
        Expand = 1,
        Shrink = 2
    }

    public enum PhysicalUnit
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4
    }

    // The scaler's factors. One that is not a number or infinite (a screen
    // or design size of 0 divides by it) becomes 1: the canvas would size
    // its rect and text by it. A factor of 0 or below (an unknown fit mode
    // gives 0) reaches the canvas, which keeps its own least factor.
    internal static class ScalerArithmetic
    {
        internal const float fallbackDpi = 96f;

        internal static float UsableScaleFactor(float factor)
        {
            return float.IsNaN(factor) || float.IsInfinity(factor) ? 1f : factor;
        }

        internal static float ScreenFactor(Vector2 screen, Vector2 design, ScreenFitMode mode, float blend)
        {
            float ratioX = screen.x / design.x;
            float ratioY = screen.y / design.y;
            float factor = 0f;
            switch (mode)
            {
                case ScreenFitMode.BlendWidthHeight:
                {
                    float logWidth = Mathf.Log(ratioX, 2f);
                    float logHeight = Mathf.Log(ratioY, 2f);
                    float blended = logWidth + (logHeight - logWidth) * Mathf.Clamp01(blend);
                    factor = Mathf.Pow(2f, blended);
                    break;
                }
                case ScreenFitMode.Expand:
                    factor = Mathf.Min(ratioX, ratioY);
                    break;
                case ScreenFitMode.Shrink:
                    factor = Mathf.Max(ratioX, ratioY);
                    break;
            }
            return UsableScaleFactor(factor);
        }

        internal static float UnitsPerInch(PhysicalUnit unit)
        {
            switch (unit)
            {
                case PhysicalUnit.Centimeters: return 2.54f;
                case PhysicalUnit.Millimeters: return 25.4f;
                case PhysicalUnit.Inches: return 1f;
                case PhysicalUnit.Points: return 72f;
                case PhysicalUnit.Picas: return 6f;
                default: return 1f;
            }
        }

        // A screen that reports 0 dots per inch takes defaultScreenDpi.
        internal static float PhysicalFactor(float screenDpi, float defaultScreenDpi, PhysicalUnit unit)
        {
            float dpi = screenDpi == 0f ? defaultScreenDpi : screenDpi;
            return UsableScaleFactor(dpi / UnitsPerInch(unit));
        }

        // Sprites of 0 dots per inch would divide by zero: they count as 96.
        internal static float PhysicalPixelsPerUnit(float referencePixelsPerUnit, PhysicalUnit unit, float spriteDpi)
        {
            float dpi = spriteDpi != 0f ? spriteDpi : fallbackDpi;
            return referencePixelsPerUnit * UnitsPerInch(unit) / dpi;
        }
    }

    // Decides, every frame, how many screen pixels one UI unit takes on its
    // root canvas, and how many UI units one sprite pixel takes.
    public class CanvasScaler : UIComponentBase
    {
        [System.NonSerialized] Canvas m_Canvas;
        [SerializeField] protected CanvasScaleMode m_ScaleMode = CanvasScaleMode.FixedPixelSize;
        [SerializeField] protected float m_ReferencePixelsPerUnit = 100f;
        [SerializeField] protected float m_ScaleFactor = 1f;
        [SerializeField] protected Vector2 m_DesignResolution = new Vector2(800f, 600f);
        [SerializeField] protected ScreenFitMode m_ScreenFitMode = ScreenFitMode.BlendWidthHeight;
        [SerializeField] protected float m_WidthHeightBlend = 0f;
        [SerializeField] protected PhysicalUnit m_SizeUnit = PhysicalUnit.Points;
        [SerializeField] protected float m_DefaultScreenDpi = 96f;
        [SerializeField] protected float m_SpriteDpi = 96f;
        [SerializeField] protected float m_TextPixelDensity = 1f;
        [System.NonSerialized] float m_AppliedScaleFactor = 1f;
        [System.NonSerialized] float m_AppliedReferencePixelsPerUnit = 100f;
        [System.NonSerialized] bool m_ReportedFactor;

        public CanvasScaleMode scaleMode { get { return m_ScaleMode; } set { m_ScaleMode = value; } }
        public float referencePixelsPerUnit { get { return m_ReferencePixelsPerUnit; } set { m_ReferencePixelsPerUnit = value; } }
        public float scaleFactor { get { return m_ScaleFactor; } set { m_ScaleFactor = value; } }
        public Vector2 designResolution { get { return m_DesignResolution; } set { m_DesignResolution = value; } }
        public ScreenFitMode screenFitMode { get { return m_ScreenFitMode; } set { m_ScreenFitMode = value; } }
        public float widthHeightBlend { get { return m_WidthHeightBlend; } set { m_WidthHeightBlend = value; } }
        public PhysicalUnit sizeUnit { get { return m_SizeUnit; } set { m_SizeUnit = value; } }
        public float defaultScreenDpi { get { return m_DefaultScreenDpi; } set { m_DefaultScreenDpi = value; } }
        public float spriteDpi { get { return m_SpriteDpi; } set { m_SpriteDpi = value; } }
        public float textPixelDensity { get { return m_TextPixelDensity; } set { m_TextPixelDensity = value; } }

        protected override void OnEnable()
        {
            base.OnEnable();
            m_Canvas = GetComponent<Canvas>();
            ApplyScaling();
        }

        protected override void OnDisable()
        {
            ApplyScaleFactor(1f);
            ApplyReferencePixelsPerUnit(100f);
            base.OnDisable();
        }

        protected virtual void Update()
        {
            ApplyScaling();
        }

        protected virtual void ApplyScaling()
        {
            if (m_Canvas == null || !m_Canvas.isRootCanvas)
                return;
            if (m_Canvas.renderMode == RenderMode.WorldSpace)
            {
                ApplyWorldScaling();
                return;
            }
            switch (m_ScaleMode)
            {
                case CanvasScaleMode.FixedPixelSize: ApplyFixedPixelScaling(); break;
                case CanvasScaleMode.ScaleWithScreen: ApplyScreenScaling(); break;
                case CanvasScaleMode.FixedPhysicalSize: ApplyPhysicalScaling(); break;
            }
        }

        protected virtual void ApplyWorldScaling()
        {
            ApplyScaleFactor(m_TextPixelDensity);
            ApplyReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void ApplyFixedPixelScaling()
        {
            ApplyScaleFactor(m_ScaleFactor);
            ApplyReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void ApplyScreenScaling()
        {
            Vector2 screen = new Vector2(Screen.width, Screen.height);
            ApplyScaleFactor(ScalerArithmetic.ScreenFactor(screen, m_DesignResolution, m_ScreenFitMode, m_WidthHeightBlend));
            ApplyReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        }

        protected virtual void ApplyPhysicalScaling()
        {
            ApplyScaleFactor(ScalerArithmetic.PhysicalFactor(Screen.dpi, m_DefaultScreenDpi, m_SizeUnit));
            ApplyReferencePixelsPerUnit(ScalerArithmetic.PhysicalPixelsPerUnit(m_ReferencePixelsPerUnit, m_SizeUnit, m_SpriteDpi));
        }

        // The canvas never gets a factor that is not a number or infinite.
        protected void ApplyScaleFactor(float value)
        {
            if (m_Canvas == null)
                return;
            float usable = ScalerArithmetic.UsableScaleFactor(value);
            if (!(usable > 0f) && !m_ReportedFactor)
            {
                m_ReportedFactor = true;
                Debug.LogWarning("The canvas scaler of " + name + " computed a scale factor of " + value + ": the canvas keeps its least factor", this);
            }
            else if (usable != value && !m_ReportedFactor)
            {
                m_ReportedFactor = true;
                Debug.LogWarning("The canvas scaler of " + name + " computed a scale factor of " + value + ": the canvas takes 1", this);
            }
            value = usable;
            if (value == m_AppliedScaleFactor)
                return;
            m_Canvas.scaleFactor = value;
            m_AppliedScaleFactor = value;
        }

        protected void ApplyReferencePixelsPerUnit(float value)
        {
            if (m_Canvas == null || value == m_AppliedReferencePixelsPerUnit)
                return;
            m_Canvas.referencePixelsPerUnit = value;
            m_AppliedReferencePixelsPerUnit = value;
        }
    }
}
