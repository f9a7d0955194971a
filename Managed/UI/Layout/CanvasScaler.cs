using OrvixEngine;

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

    // The scaler's factors. A canvas scale factor must be positive: text and
    // sprites divide by it, so a computed 0 (an unknown fit mode, a screen or
    // design size of 0) becomes 1.
    internal static class ScalerArithmetic
    {
        internal const float fallbackDpi = 96f;

        internal static float UsableScaleFactor(float factor)
        {
            return factor > 0f && !float.IsInfinity(factor) ? factor : 1f;
        }

        internal static float ScreenFactor(Vector2 screen, Vector2 design, ScreenFitMode mode, float blend)
        {
            if (!(design.x > 0f) || !(design.y > 0f))
                return 1f;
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
            float dpi = spriteDpi > 0f ? spriteDpi : fallbackDpi;
            return referencePixelsPerUnit * UnitsPerInch(unit) / dpi;
        }
    }
}
