using System.Collections.Generic;
using OrvixEngine.EventSystems;

namespace OrvixEngine.UI
{
    // A component that changes the vertices of the graphic on its game object.
    public abstract class VertexEffect : UIComponentBase, IVertexListModifier
    {
        Graphic m_CachedGraphic;

        protected Graphic graphic
        {
            get
            {
                if (m_CachedGraphic == null)
                    m_CachedGraphic = GetComponent<Graphic>();
                return m_CachedGraphic;
            }
        }

        protected void MarkGraphicVerticesDirty()
        {
            if (graphic != null)
                graphic.MarkVerticesDirty();
        }

        protected override void OnEnable()
        {
            MarkGraphicVerticesDirty();
        }

        protected override void OnDisable()
        {
            MarkGraphicVerticesDirty();
        }

        public abstract void ModifyVertices(List<UIVertex> vertices);
    }

    // An offset, tinted copy of the geometry, drawn behind it.
    public class Shadow : VertexEffect
    {
        const float kMaxOffset = 600.0f;

        [SerializeField] Color m_ShadowColor = new Color(0, 0, 0, 0.5f);
        [SerializeField] Vector2 m_ShadowOffset = new Vector2(1, -1);
        [SerializeField] bool m_ScaleByGraphicAlpha = true;

        public Color shadowColor
        {
            get { return m_ShadowColor; }
            set
            {
                m_ShadowColor = value;
                MarkGraphicVerticesDirty();
            }
        }

        public Vector2 shadowOffset
        {
            get { return m_ShadowOffset; }
            set
            {
                value.x = Mathf.Clamp(value.x, -kMaxOffset, kMaxOffset);
                value.y = Mathf.Clamp(value.y, -kMaxOffset, kMaxOffset);
                if (m_ShadowOffset == value)
                    return;
                m_ShadowOffset = value;
                MarkGraphicVerticesDirty();
            }
        }

        public bool scaleByGraphicAlpha
        {
            get { return m_ScaleByGraphicAlpha; }
            set
            {
                m_ScaleByGraphicAlpha = value;
                MarkGraphicVerticesDirty();
            }
        }

        // Turns [start, end) into the shadow and appends unchanged copies of
        // those vertices, which are then drawn over it.
        protected void AddShadowCopy(List<UIVertex> vertices, Color32 color, int start, int end, float x, float y)
        {
            if (vertices.Capacity < vertices.Count * 2)
                vertices.Capacity = vertices.Count * 2;
            for (int i = start; i < end; ++i)
            {
                UIVertex vertex = vertices[i];
                vertices.Add(vertex);
                Vector3 position = vertex.position;
                position.x += x;
                position.y += y;
                vertex.position = position;
                Color32 shadow = color;
                if (m_ScaleByGraphicAlpha)
                    shadow.a = (byte)(shadow.a * vertices[i].color.a / 255);
                vertex.color = shadow;
                vertices[i] = vertex;
            }
        }

        public override void ModifyVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            AddShadowCopy(vertices, m_ShadowColor, 0, vertices.Count, m_ShadowOffset.x, m_ShadowOffset.y);
        }
    }

    // Four shadows, one towards each diagonal.
    public class Outline : Shadow
    {
        public override void ModifyVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            Color32 color = shadowColor;
            float x = shadowOffset.x, y = shadowOffset.y;
            int n = vertices.Count;
            AddShadowCopy(vertices, color, 0, n, x, y);
            AddShadowCopy(vertices, color, n, vertices.Count, x, -y);
            AddShadowCopy(vertices, color, 2 * n, vertices.Count, -x, y);
            AddShadowCopy(vertices, color, 3 * n, vertices.Count, -x, -y);
        }
    }

    // Puts each vertex's position into its second texture coordinate, for
    // shaders that need the local position.
    public class PositionToUv1 : VertexEffect
    {
        public override void ModifyVertices(List<UIVertex> vertices)
        {
            if (!IsActive())
                return;
            for (int i = 0; i < vertices.Count; ++i)
            {
                UIVertex vertex = vertices[i];
                vertex.uv1 = new Vector2(vertex.position.x, vertex.position.y);
                vertices[i] = vertex;
            }
        }
    }
}
