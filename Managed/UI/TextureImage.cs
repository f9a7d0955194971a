using System.Collections.Generic;
using OrvixEngine;

namespace OrvixEngine.UI
{
    // A UI graphic that draws a part of a whole texture (not a sprite) over its rect.
    public class TextureImage : MaskableGraphic
    {
        [SerializeField] Texture m_Texture;
        [SerializeField] Rect m_TextureRect = new Rect(0f, 0f, 1f, 1f);

        protected TextureImage()
        {
        }

        public Texture texture
        {
            get { return m_Texture; }
            set
            {
                if (m_Texture == value)
                    return;
                m_Texture = value;
                MarkVerticesDirty();
                MarkMaterialDirty();
            }
        }

        // The part of the texture shown, in texture coordinates.
        public Rect textureRect
        {
            get { return m_TextureRect; }
            set
            {
                if (m_TextureRect == value)
                    return;
                m_TextureRect = value;
                MarkVerticesDirty();
            }
        }

        public override Texture mainTexture
        {
            get { return m_Texture != null ? m_Texture : s_WhiteTexture; }
        }

        public override void MatchNativeSize()
        {
            Texture shown = mainTexture;
            if (shown == null)
                return;
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = NativeSize(shown);
        }

        Vector2 NativeSize(Texture shown)
        {
            return new Vector2(Mathf.RoundToInt(shown.width * m_TextureRect.width),
                               Mathf.RoundToInt(shown.height * m_TextureRect.height));
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            Texture shown = mainTexture;
            if (shown == null)
                return;
            Vector2 size = NativeSize(shown);
            Vector4 v = TextureImageQuad(size, rectTransform.pivot, rectTransform.rect);
            vertices.Clear();
            UIVertex vertex = UIVertex.defaultVertex;
            vertex.color = color;
            float xMax = m_TextureRect.x + m_TextureRect.width;
            float yMax = m_TextureRect.y + m_TextureRect.height;
            ImageGeometry.AppendQuad(vertices, vertex, new Vector2(v.x, v.y), new Vector2(v.z, v.w),
                                     new Vector2(m_TextureRect.x, m_TextureRect.y), new Vector2(xMax, yMax));
        }

        // The quad of a texture `size` pixels across in `rect`: an odd size is
        // drawn as the even size above it, so the quad stops short of the rect.
        internal static Vector4 TextureImageQuad(Vector2 size, Vector2 pivot, Rect rect)
        {
            int w = (int)size.x;
            int h = (int)size.y;
            int evenW = (w & 1) == 0 ? w : w + 1;
            int evenH = (h & 1) == 0 ? h : h + 1;
            // A texture rect of zero size leaves w and h zero: the ratio is 0 over 0.
            Vector4 v = new Vector4(0f, 0f, evenW != 0 ? (float)w / evenW : 1f, evenH != 0 ? (float)h / evenH : 1f);
            v.x -= pivot.x;
            v.y -= pivot.y;
            v.z -= pivot.x;
            v.w -= pivot.y;
            v.x *= rect.width;
            v.y *= rect.height;
            v.z *= rect.width;
            v.w *= rect.height;
            return v;
        }
    }
}
