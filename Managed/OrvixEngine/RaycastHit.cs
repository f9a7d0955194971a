using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One hit of a 3D physics query. The native side writes these fields in
    // this order (48 bytes on a 64-bit host, the collider last); it clears
    // the collider before a query and stores only managed references in it.
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
#pragma warning disable 649 // written by the native side only
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;
#pragma warning restore 649

        public Vector3 point
        {
            get { return m_Point; }
            set { m_Point = value; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
            set { m_Normal = value; }
        }

        public Vector3 barycentricCoordinate
        {
            get { return new Vector3((float)(1.0 - ((double)m_UV.y + (double)m_UV.x)), m_UV.x, m_UV.y); }
            set { m_UV = value; }
        }

        public float distance
        {
            get { return m_Distance; }
            set { m_Distance = value; }
        }

        public int triangleIndex
        {
            get { return m_FaceID; }
        }

        static Vector2 CalculateRaycastTexCoord(Collider collider, Vector2 uv, Vector3 point, int triangle, int channel)
        {
            Vector2 result;
            INTERNAL_CALL_CalculateRaycastTexCoord(out result, collider, ref uv, ref point, triangle, channel);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CalculateRaycastTexCoord(out Vector2 result, Collider collider, ref Vector2 uv, ref Vector3 point,
                                                                  int triangle, int channel);

        public Vector2 textureCoord
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 0); }
        }

        public Vector2 textureCoord2
        {
            get { return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1); }
        }

        public Vector2 textureCoord2Alias
        {
            get { return textureCoord2; }
        }

        // The second texture coordinate under the renderer's lightmap scale and offset.
        public Vector2 lightmapCoord
        {
            get
            {
                Vector2 t = CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1);
                if (m_Collider.GetComponent<Renderer>() == null)
                    return t;
                Vector4 s = m_Collider.GetComponent<Renderer>().lightmapScaleOffset;
                return new Vector2((float)((double)t.x * s.x + s.z), (float)((double)t.y * s.y + s.w));
            }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Collider != null ? m_Collider.attachedRigidbody : null; }
        }

        // The body's transform, which may sit above the collider's.
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }
    }
}
