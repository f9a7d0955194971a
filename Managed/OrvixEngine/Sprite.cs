using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum SpriteMeshType
    {
        FullRect = 0,
        Tight = 1,
    }

    public enum SpritePackingMode
    {
        Tight = 0,
        Rectangle = 1,
    }

    public enum SpritePackingRotation
    {
        None = 0,
        Any = 15,
    }

    // A rectangle of a texture prepared for 2D drawing: a pivot, a border, a
    // pixels-per-unit scale and a small mesh.
    public sealed class Sprite : Object
    {
        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType, Vector4 border)
        {
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude,
                                    SpriteMeshType meshType)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, meshType, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint extrude)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, extrude, SpriteMeshType.Tight,
                                        ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, pixelsPerUnit, 0, SpriteMeshType.Tight, ref border);
        }

        public static Sprite Create(Texture2D texture, Rect rect, Vector2 pivot)
        {
            Vector4 border = Vector4.zero;
            return INTERNAL_CALL_Create(texture, ref rect, ref pivot, 100f, 0, SpriteMeshType.Tight, ref border);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Sprite INTERNAL_CALL_Create(Texture2D texture, ref Rect rect, ref Vector2 pivot, float pixelsPerUnit,
                                                  uint extrude, SpriteMeshType meshType, ref Vector4 border);

        // Local units about the pivot.
        public extern Bounds bounds { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern float pixelsPerUnit { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Rect textureRect { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector2 textureRectOffset
        {
            get
            {
                Vector2 v;
                Internal_GetTextureRectOffset(this, out v);
                return v;
            }
        }

        public extern bool packed { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern SpritePackingMode packingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern SpritePackingRotation packingRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_GetTextureRectOffset(Sprite sprite, out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_GetPivot(Sprite sprite, out Vector2 output);

        public Vector2 pivot
        {
            get
            {
                Vector2 v;
                Internal_GetPivot(this, out v);
                return v;
            }
        }

        // Left, bottom, right, top in pixels.
        public extern Vector4 border { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Vector2[] vertices { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern ushort[] triangles { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Vector2[] uv { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // Vertices in pixels of the sprite's rectangle; only sprites with a tight mesh.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void OverrideGeometry(Vector2[] vertices, ushort[] triangles);
    }
}

namespace OrvixEngine.Sprites
{
    // What UI drawing needs of a sprite.
    public sealed class DataUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetInnerUV(Sprite sprite);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetOuterUV(Sprite sprite);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Vector4 GetPadding(Sprite sprite);

        public static Vector2 GetMinSize(Sprite sprite)
        {
            Vector2 v;
            Internal_GetMinSize(sprite, out v);
            return v;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetMinSize(Sprite sprite, out Vector2 output);
    }
}
