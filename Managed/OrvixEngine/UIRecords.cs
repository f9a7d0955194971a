using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // One vertex of generated UI geometry; the engine reads and writes it by layout (60 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UIVertex
    {
        public Vector3 position;
        public Vector3 normal;
        public Color32 color;
        public Vector2 uv0;
        public Vector2 uv1;
        public Vector4 tangent;

        // Set in this order: the default vertex is made from the two before it.
        public static Color32 defaultColor = new Color32(255, 255, 255, 255);
        public static Vector4 defaultTangent = new Vector4(1.0f, 0.0f, 0.0f, -1.0f);
        public static UIVertex defaultVertex = new UIVertex
        {
            position = Vector3.zero,
            normal = Vector3.back,
            color = defaultColor,
            uv0 = Vector2.zero,
            uv1 = Vector2.zero,
            tangent = defaultTangent
        };
    }

    // One layout position of generated text: the caret there (y up) and its advance (12 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UICharInfo
    {
        public Vector2 cursorPosition;
        public float advanceWidth;
    }

    // One line of generated text (8 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct UILineInfo
    {
        public int firstCharacterIndex;
        public int height;
    }
}
