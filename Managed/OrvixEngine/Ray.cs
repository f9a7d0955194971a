using System;

namespace OrvixEngine
{
    // A half-line; the direction is kept normalised (zero when too short).
    public struct Ray
    {
        internal const string kTextFormat = "Origin: {0}, Dir: {1}";

        Vector3 m_Origin;
        Vector3 m_Direction;

        public Ray(Vector3 origin, Vector3 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector3 origin
        {
            get { return m_Origin; }
            set { m_Origin = value; }
        }

        public Vector3 direction
        {
            get { return m_Direction; }
            set { m_Direction = value.normalized; }
        }

        public Vector3 PointAt(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(kTextFormat, m_Origin, m_Direction);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(kTextFormat, m_Origin.ToString(format), m_Direction.ToString(format));
        }
    }

    public struct Ray2D
    {
        Vector2 m_Origin;
        Vector2 m_Direction;

        public Ray2D(Vector2 origin, Vector2 direction)
        {
            m_Origin = origin;
            m_Direction = direction.normalized;
        }

        public Vector2 origin
        {
            get { return m_Origin; }
            set { m_Origin = value; }
        }

        public Vector2 direction
        {
            get { return m_Direction; }
            set { m_Direction = value.normalized; }
        }

        public Vector2 PointAt(float distance)
        {
            return m_Origin + m_Direction * distance;
        }

        public override string ToString()
        {
            return StringFormatHelper.FormatString(Ray.kTextFormat, m_Origin, m_Direction);
        }

        public string ToString(string format)
        {
            return StringFormatHelper.FormatString(Ray.kTextFormat, m_Origin.ToString(format), m_Direction.ToString(format));
        }
    }

    // The points p with Dot(normal, p) + distance = 0. The builders normalise
    // the normal; the plain setters store what they are given.
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        // The distance comes from the normalised normal, so the plane holds
        // the point whatever the length of the normal given.
        public Plane(Vector3 inNormal, Vector3 inPoint)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = -Vector3.Dot(m_Normal, inPoint);
        }

        public Plane(Vector3 inNormal, float d)
        {
            m_Normal = Vector3.Normalize(inNormal);
            m_Distance = d;
        }

        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Normalize(Vector3.Cross(b - a, c - a));
            m_Distance = -Vector3.Dot(m_Normal, a);
        }

        public Vector3 normal
        {
            get { return m_Normal; }
            set { m_Normal = value; }
        }

        public float distance
        {
            get { return m_Distance; }
            set { m_Distance = value; }
        }

        public void SetFromNormalAndPoint(Vector3 inNormal, Vector3 inPoint)
        {
            this = new Plane(inNormal, inPoint);
        }

        public void SetFromPoints(Vector3 a, Vector3 b, Vector3 c)
        {
            this = new Plane(a, b, c);
        }

        public float SignedDistance(Vector3 inPt)
        {
            return Vector3.Dot(m_Normal, inPt) + m_Distance;
        }

        public bool IsOnPositiveSide(Vector3 inPt)
        {
            return Vector3.Dot(m_Normal, inPt) + m_Distance > 0f;
        }

        public bool OnSameSide(Vector3 inPt0, Vector3 inPt1)
        {
            float d0 = SignedDistance(inPt0);
            float d1 = SignedDistance(inPt1);
            if (float.IsNaN(d0) || float.IsNaN(d1))
                return false;
            return (d0 > 0f && d1 > 0f) || (d0 <= 0f && d1 <= 0f);
        }

        public bool Raycast(Ray ray, out float enter)
        {
            float a = Vector3.Dot(ray.direction, m_Normal);
            float num = -Vector3.Dot(ray.origin, m_Normal) - m_Distance;
            if (Mathf.NearlyEqual(a, 0f))
            {
                enter = 0f;
                return false;
            }
            enter = num / a;
            return enter > 0f;
        }
    }
}
