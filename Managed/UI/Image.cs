using System;
using System.Collections.Generic;
using OrvixEngine;
using OrvixEngine.Sprites;

namespace OrvixEngine.UI
{
    // A UI graphic that draws a sprite in its rect: stretched, sliced, tiled
    // or partly filled. The mesh arithmetic lives in ImageGeometry.
    public class Image : MaskableGraphic, IRaycastLocationFilter, ISerializationCallbackReceiver, ILayoutElement
    {
        [SerializeField] Sprite m_Sprite;
        [NonSerialized] Sprite m_OverrideSprite;
        [SerializeField] ImageDrawMode m_DrawMode = ImageDrawMode.Stretch;
        [SerializeField] bool m_KeepAspect;
        [SerializeField] bool m_DrawCenter = true;
        [SerializeField] ImageFillStyle m_FillStyle = ImageFillStyle.RadialFull;
        [SerializeField] float m_FillFraction = 1.0f;
        [SerializeField] bool m_RadialClockwise = true;
        [SerializeField] int m_FillStart;
        [SerializeField] float m_HitAlphaThreshold = 1.0f;

        protected Image()
        {
        }

        public Sprite sprite
        {
            get { return m_Sprite; }
            set
            {
                if (SetIfChanged.SetReference(ref m_Sprite, value))
                    MarkAllDirty();
            }
        }

        // The sprite drawn: the override while one is set, else the sprite.
        public Sprite overrideSprite
        {
            get { return m_OverrideSprite == null ? m_Sprite : m_OverrideSprite; }
            set
            {
                if (SetIfChanged.SetReference(ref m_OverrideSprite, value))
                    MarkAllDirty();
            }
        }

        public ImageDrawMode drawMode
        {
            get { return m_DrawMode; }
            set
            {
                if (SetIfChanged.SetValue(ref m_DrawMode, value))
                    MarkVerticesDirty();
            }
        }

        public bool keepAspect
        {
            get { return m_KeepAspect; }
            set
            {
                if (SetIfChanged.SetValue(ref m_KeepAspect, value))
                    MarkVerticesDirty();
            }
        }

        public bool drawCenter
        {
            get { return m_DrawCenter; }
            set
            {
                if (SetIfChanged.SetValue(ref m_DrawCenter, value))
                    MarkVerticesDirty();
            }
        }

        public ImageFillStyle fillStyle
        {
            get { return m_FillStyle; }
            set
            {
                if (SetIfChanged.SetValue(ref m_FillStyle, value))
                {
                    MarkVerticesDirty();
                    m_FillStart = 0;
                }
            }
        }

        public float fillFraction
        {
            get { return m_FillFraction; }
            set
            {
                if (SetIfChanged.SetValue(ref m_FillFraction, Mathf.Clamp01(value)))
                    MarkVerticesDirty();
            }
        }

        public bool radialClockwise
        {
            get { return m_RadialClockwise; }
            set
            {
                if (SetIfChanged.SetValue(ref m_RadialClockwise, value))
                    MarkVerticesDirty();
            }
        }

        // Not range checked here: the radial builders clamp what they index with.
        public int fillStart
        {
            get { return m_FillStart; }
            set
            {
                if (SetIfChanged.SetValue(ref m_FillStart, value))
                    MarkVerticesDirty();
            }
        }

        public float hitAlphaThreshold
        {
            get { return m_HitAlphaThreshold; }
            set { m_HitAlphaThreshold = value; }
        }

        public bool hasBorder
        {
            get
            {
                Sprite active = overrideSprite;
                if (active == null)
                    return false;
                Vector4 b = active.border;
                return b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w > 0f;
            }
        }

        // Sprite pixels per canvas reference pixel; the sprite field decides, not the override.
        public float pixelsPerUnit
        {
            get
            {
                float spritePixelsPerUnit = 100f;
                if (m_Sprite)
                    spritePixelsPerUnit = m_Sprite.pixelsPerUnit;
                float referencePixelsPerUnit = 100f;
                Canvas c = canvas;
                if (c)
                    referencePixelsPerUnit = c.referencePixelsPerUnit;
                return spritePixelsPerUnit / referencePixelsPerUnit;
            }
        }

        public override Texture mainTexture
        {
            get
            {
                Sprite active = overrideSprite;
                if (active == null)
                    return s_WhiteTexture;
                return active.texture;
            }
        }

        public virtual void OnBeforeSerialize()
        {
        }

        // Stored values out of range are repaired, with a warning naming the image.
        public virtual void OnAfterDeserialize()
        {
            int fillStart = m_FillStart;
            if (m_FillStart < 0)
                m_FillStart = 0;
            else if (m_FillStyle == ImageFillStyle.Horizontal && m_FillStart > 1)
                m_FillStart = 0;
            else if (m_FillStyle == ImageFillStyle.Vertical && m_FillStart > 1)
                m_FillStart = 0;
            else if (m_FillStart > 3)
                m_FillStart = 0;
            float fillFraction = m_FillFraction;
            m_FillFraction = float.IsNaN(m_FillFraction) ? 1f : Mathf.Clamp(m_FillFraction, 0f, 1f);
            if (fillStart != m_FillStart)
                Debug.LogWarning("Image '" + name + "': stored fill start " + fillStart + " is out of range for " +
                                 m_FillStyle + "; using " + m_FillStart + ".");
            if (!(fillFraction == m_FillFraction))
                Debug.LogWarning("Image '" + name + "': stored fill fraction " + fillFraction + " is out of range; using " +
                                 m_FillFraction + ".");
        }

        public override void MatchNativeSize()
        {
            Sprite active = overrideSprite;
            if (active == null)
                return;
            Rect spriteRect = active.rect;
            float width = spriteRect.width / pixelsPerUnit;
            float height = spriteRect.height / pixelsPerUnit;
            rectTransform.anchorMax = rectTransform.anchorMin;
            rectTransform.sizeDelta = new Vector2(width, height);
            MarkAllDirty();
        }

        protected override void FillVertices(List<UIVertex> vertices)
        {
            Sprite active = overrideSprite;
            if (active == null)
            {
                base.FillVertices(vertices);
                return;
            }
            switch (m_DrawMode)
            {
                case ImageDrawMode.Stretch:
                    BuildStretchedMesh(vertices, m_KeepAspect);
                    break;
                case ImageDrawMode.Sliced:
                    BuildSlicedMesh(vertices);
                    break;
                case ImageDrawMode.Tiled:
                    BuildTiledMesh(vertices);
                    break;
                case ImageDrawMode.Filled:
                    BuildFilledMesh(vertices, m_KeepAspect);
                    break;
            }
        }

        UIVertex Template()
        {
            return ImageGeometry.Template(color);
        }

        Vector4 OuterUV(Sprite active)
        {
            return active != null ? DataUtility.GetOuterUV(active) : Vector4.zero;
        }

        Vector4 GetDrawingBounds(bool keepAspect)
        {
            Sprite active = overrideSprite;
            Vector4 padding = active != null ? DataUtility.GetPadding(active) : Vector4.zero;
            Vector2 size = active != null ? new Vector2(active.rect.width, active.rect.height) : Vector2.zero;
            return ImageGeometry.DrawingBounds(size, padding, GetPixelAdjustedRect(), rectTransform.pivot, keepAspect);
        }

        void BuildStretchedMesh(List<UIVertex> vertices, bool keepAspect)
        {
            ImageGeometry.BuildStretched(vertices, Template(), GetDrawingBounds(keepAspect), OuterUV(overrideSprite));
        }

        void BuildSlicedMesh(List<UIVertex> vertices)
        {
            if (!hasBorder)
            {
                BuildStretchedMesh(vertices, false);
                return;
            }
            Sprite active = overrideSprite;
            float unit = pixelsPerUnit;
            ImageGeometry.BuildSliced(vertices, Template(), GetPixelAdjustedRect(), active.border / unit,
                                      DataUtility.GetPadding(active) / unit, DataUtility.GetOuterUV(active),
                                      DataUtility.GetInnerUV(active), m_DrawCenter);
        }

        void BuildTiledMesh(List<UIVertex> vertices)
        {
            Sprite active = overrideSprite;
            Rect spriteRect = active.rect;
            ImageGeometry.BuildTiled(vertices, Template(), GetPixelAdjustedRect(), active.border,
                                     new Vector2(spriteRect.width, spriteRect.height), pixelsPerUnit,
                                     DataUtility.GetOuterUV(active), DataUtility.GetInnerUV(active), m_DrawCenter,
                                     hasBorder);
        }

        void BuildFilledMesh(List<UIVertex> vertices, bool keepAspect)
        {
            if (m_FillFraction < 0.001f)
                return;
            ImageGeometry.BuildFilled(vertices, Template(), GetDrawingBounds(keepAspect), OuterUV(overrideSprite),
                                      m_FillStyle, m_FillStart, m_FillFraction, m_RadialClockwise);
        }

        public virtual void MeasureHorizontal()
        {
        }

        public virtual void MeasureVertical()
        {
        }

        public virtual float minimumWidth
        {
            get { return 0f; }
        }

        public virtual float preferredWidth
        {
            get { return PreferredSize(0); }
        }

        public virtual float flexWidth
        {
            get { return -1f; }
        }

        public virtual float minimumHeight
        {
            get { return 0f; }
        }

        public virtual float preferredHeight
        {
            get { return PreferredSize(1); }
        }

        // The sprite's size in layout units on axis 0 (width) or 1 (height):
        // its border cells for sliced and tiled images, else its whole rect.
        float PreferredSize(int axis)
        {
            Sprite active = overrideSprite;
            if (active == null)
                return 0f;
            if (m_DrawMode == ImageDrawMode.Sliced || m_DrawMode == ImageDrawMode.Tiled)
            {
                Vector2 minimum = DataUtility.GetMinSize(active);
                return (axis == 0 ? minimum.x : minimum.y) / pixelsPerUnit;
            }
            Rect spriteRect = active.rect;
            return (axis == 0 ? spriteRect.width : spriteRect.height) / pixelsPerUnit;
        }

        public virtual float flexHeight
        {
            get { return -1f; }
        }

        public virtual int hintPriority
        {
            get { return 0; }
        }

        // A hit only where the sprite's alpha under the point reaches the threshold.
        public virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera eventCamera)
        {
            if (m_HitAlphaThreshold >= 1f)
                return true;
            Sprite active = overrideSprite;
            if (active == null)
                return true;
            Vector2 local;
            RectTransformUtility.ScreenPointToLocalPointInRect(rectTransform, screenPoint, eventCamera, out local);
            Rect rect = GetPixelAdjustedRect();
            Vector2 pivot = rectTransform.pivot;
            local.x += pivot.x * rect.width;
            local.y += pivot.y * rect.height;
            local = MapToSpritePixels(local, rect);
            Texture2D texture = active.texture;
            if (texture == null)
                return true;
            Rect textureRect = active.textureRect;
            float u = Mathf.Lerp(textureRect.x, textureRect.xMax, local.x / textureRect.width) / texture.width;
            float v = Mathf.Lerp(textureRect.y, textureRect.yMax, local.y / textureRect.height) / texture.height;
            try
            {
                return texture.GetPixelBilinear(u, v).a >= m_HitAlphaThreshold;
            }
            catch (OrvixException e)
            {
                Debug.LogError("Image hit test cannot read the sprite's texture: " + e.Message +
                               " (make the texture readable); counting the point as a hit.", this);
                return true;
            }
        }

        Vector2 MapToSpritePixels(Vector2 local, Rect rect)
        {
            Sprite active = overrideSprite;
            Rect spriteRect = active.rect;
            return ImageGeometry.MapToSpritePixels(local, rect, m_DrawMode, new Vector2(spriteRect.width, spriteRect.height),
                                                   active.border, pixelsPerUnit);
        }
    }
}
