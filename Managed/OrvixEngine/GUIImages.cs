using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // How an image fills a rectangle whose aspect differs from its own.
    public enum ImageScaleMode
    {
        Stretch = 0,
        Crop = 1,
        Fit = 2
    }

    // Textures drawn in the repaint, tinted with GUI.color, through the
    // engine's screen-space texture drawing and the two shared GUI materials
    // (both cut by the clip texture).
    public partial class GUI
    {
        // Makes the clip texture the GUI materials cut by, once.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture();

        public static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static void DrawImage(Rect position, Texture image)
        {
            DrawImage(position, image, ImageScaleMode.Stretch, true, 0);
        }

        public static void DrawImage(Rect position, Texture image, ImageScaleMode scaleMode)
        {
            DrawImage(position, image, scaleMode, true, 0);
        }

        public static void DrawImage(Rect position, Texture image, ImageScaleMode scaleMode, bool alphaBlend)
        {
            DrawImage(position, image, scaleMode, alphaBlend, 0);
        }

        // An image aspect of 0 takes the texture's own.
        public static void DrawImage(Rect position, Texture image, ImageScaleMode scaleMode, bool alphaBlend, float imageAspect)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            if (image == null)
            {
                Debug.LogWarning("GUI.DrawImage: the texture is null");
                return;
            }
            if (imageAspect == 0)
                imageAspect = (float)image.width / (float)image.height;
            Rect screen, source;
            if (!CalcScaledImageRects(position, scaleMode, imageAspect, out screen, out source))
                return;
            DrawImageRecord(screen, image, source, alphaBlend);
        }

        public static void DrawImageRegion(Rect position, Texture image, Rect texCoords)
        {
            DrawImageRegion(position, image, texCoords, true);
        }

        public static void DrawImageRegion(Rect position, Texture image, Rect texCoords, bool alphaBlend)
        {
            if (Event.current.type != EventType.Repaint)
                return;
            DrawImageRecord(position, image, texCoords, alphaBlend);
        }

        // Where an image of the given aspect lands in position and which part
        // of it shows; false (both left alone) for an unknown mode. Equal
        // aspects, and a not-a-number one, take the second branch.
        public static bool CalcScaledImageRects(Rect position, ImageScaleMode scaleMode, float imageAspect,
                                                out Rect screenRect, out Rect sourceRect)
        {
            screenRect = new Rect();
            sourceRect = new Rect();
            float screenAspect = position.width / position.height;
            switch (scaleMode)
            {
                case ImageScaleMode.Stretch:
                    screenRect = position;
                    sourceRect = new Rect(0, 0, 1, 1);
                    return true;
                case ImageScaleMode.Crop:
                    screenRect = position;
                    if (imageAspect < screenAspect)
                    {
                        float s = imageAspect / screenAspect;
                        sourceRect = new Rect(0, (1 - s) * 0.5f, 1, s);
                    }
                    else
                    {
                        float s = screenAspect / imageAspect;
                        sourceRect = new Rect(0.5f - s * 0.5f, 0, s, 1);
                    }
                    return true;
                case ImageScaleMode.Fit:
                    if (imageAspect < screenAspect)
                    {
                        float s = imageAspect / screenAspect;
                        screenRect = new Rect(position.x + position.width * (1 - s) * 0.5f, position.y, s * position.width, position.height);
                    }
                    else
                    {
                        float s = screenAspect / imageAspect;
                        screenRect = new Rect(position.x, position.y + position.height * (1 - s) * 0.5f, position.width, s * position.height);
                    }
                    sourceRect = new Rect(0, 0, 1, 1);
                    return true;
            }
            return false;
        }

        static void DrawImageRecord(Rect screen, Texture image, Rect source, bool alphaBlend)
        {
            Graphics.DrawTexture(screen, image, source, 0, 0, 0, 0, color, alphaBlend ? blendMaterial : blitMaterial);
        }
    }
}
