using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // An element placed on the screen by its transform's position in viewport units.
    public class GUIElement : Behaviour
    {
        public bool HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, null);
        }

        public bool HitTest(Vector3 screenPosition, Camera camera)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition, camera);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern bool INTERNAL_CALL_HitTest(GUIElement self, ref Vector3 screenPosition, Camera camera);

        public Rect GetScreenRect()
        {
            return GetScreenRect(null);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Rect GetScreenRect(Camera camera);
    }

    // A texture drawn in screen pixels with a tint colour and a pixel inset.
    public sealed class GUITexture : GUIElement
    {
        public Color color
        {
            get { Color value; INTERNAL_get_color(out value); return value; }
            set { INTERNAL_set_color(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_color(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_color(ref Color value);

        public extern Texture texture
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public Rect pixelInset
        {
            get { Rect value; INTERNAL_get_pixelInset(out value); return value; }
            set { INTERNAL_set_pixelInset(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pixelInset(out Rect value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_pixelInset(ref Rect value);

        // Each read is a new copy; assign it back to change the texture's border.
        public extern RectOffset border
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }

    // On a camera: draws the GUI elements of the camera's layers and finds the one under a screen point.
    public sealed class GUILayer : Behaviour
    {
        public GUIElement HitTest(Vector3 screenPosition)
        {
            return INTERNAL_CALL_HitTest(this, ref screenPosition);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] static extern GUIElement INTERNAL_CALL_HitTest(GUILayer self, ref Vector3 screenPosition);
    }
}
