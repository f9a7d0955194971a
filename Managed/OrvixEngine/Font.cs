using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A glyph of a font: where it lies in the font texture and how it sits on
    // the pen. Read and written by the engine by layout (56 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct CharacterInfo
    {
        public int index;
        public Rect uv;
        public Rect vert;
        public float width;
        public int size;
        public FontStyle style;
        public bool flipped;
        int fontAscent;

        public int advance { get { return (int)width; } }
        public int glyphWidth { get { return (int)vert.width; } }
        public int glyphHeight { get { return (int)(-vert.height); } }
        public int bearing { get { return (int)vert.x; } }
        public int minX { get { return (int)vert.x; } }
        public int maxX { get { return (int)(vert.x + vert.width); } }
        public int minY { get { return fontAscent + (int)(vert.y + vert.height); } }
        public int maxY { get { return fontAscent + (int)vert.y; } }

        Vector2 uvBottomLeftUnflipped { get { return new Vector2(uv.x, uv.y); } }
        Vector2 uvBottomRightUnflipped { get { return new Vector2(uv.x + uv.width, uv.y); } }
        Vector2 uvTopRightUnflipped { get { return new Vector2(uv.x + uv.width, uv.y + uv.height); } }
        Vector2 uvTopLeftUnflipped { get { return new Vector2(uv.x, uv.y + uv.height); } }

        // A flipped glyph is stored transposed: the diagonal corners keep their
        // coordinates, the other two swap.
        public Vector2 uvBottomLeft { get { return uvBottomLeftUnflipped; } }
        public Vector2 uvBottomRight { get { return flipped ? uvTopLeftUnflipped : uvBottomRightUnflipped; } }
        public Vector2 uvTopRight { get { return uvTopRightUnflipped; } }
        public Vector2 uvTopLeft { get { return flipped ? uvBottomRightUnflipped : uvTopLeftUnflipped; } }
    }

    public sealed class Font : Object
    {
        public delegate void TextureRebuildCallback();

        event TextureRebuildCallback m_TextureRebuildCallback;

        public static event Action<Font> textureRebuilt;

        public Font()
        {
            Internal_CreateFont(this, null);
        }

        public Font(string name)
        {
            Internal_CreateFont(this, name);
        }

        public Font(string[] names, int size)
        {
            Internal_CreateDynamicFont(this, names, size);
        }

        public static Font CreateFromOSFont(string name, int size)
        {
            return new Font(new string[] { name }, size);
        }

        public static Font CreateFromOSFont(string[] names, int size)
        {
            return new Font(names, size);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string[] GetOSInstalledFontNames();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateFont(Font self, string name);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_CreateDynamicFont(Font self, string[] names, int size);

        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasCharacter(char c);

        public extern string[] fontNames
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern CharacterInfo[] characterInfo
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RequestCharactersInTexture(string characters, int size, FontStyle style);

        public void RequestCharactersInTexture(string characters, int size)
        {
            RequestCharactersInTexture(characters, size, FontStyle.Normal);
        }

        public void RequestCharactersInTexture(string characters)
        {
            RequestCharactersInTexture(characters, 0, FontStyle.Normal);
        }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool GetCharacterInfo(char ch, out CharacterInfo info, int size, FontStyle style);

        public bool GetCharacterInfo(char ch, out CharacterInfo info, int size)
        {
            return GetCharacterInfo(ch, out info, size, FontStyle.Normal);
        }

        public bool GetCharacterInfo(char ch, out CharacterInfo info)
        {
            return GetCharacterInfo(ch, out info, 0, FontStyle.Normal);
        }

        public extern bool dynamic { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int ascent { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int lineHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int fontSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public static int GetMaxVertexCount(string text)
        {
            return text.Length * 4 + 4;
        }

        public TextureRebuildCallback textureRebuildCallback
        {
            get { return m_TextureRebuildCallback; }
            set { m_TextureRebuildCallback = value; }
        }

        // Called by the engine right after the font's glyph texture was rebuilt.
        static void InvokeTextureRebuilt_Internal(Font font)
        {
            Action<Font> handler = textureRebuilt;
            if (handler != null)
                handler(font);
            if (font.m_TextureRebuildCallback != null)
                font.m_TextureRebuildCallback();
        }
    }
}
