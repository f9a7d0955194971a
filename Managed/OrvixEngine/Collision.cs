using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One contact point of a collision. The engine writes these 32 bytes in
    // this order into a collision's contact array.
    public struct ContactPoint
    {
#pragma warning disable 649 // written by the native side only
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_ThisColliderInstanceID;
        int m_OtherColliderInstanceID;
#pragma warning restore 649

        public Vector3 point
        {
            get { return m_Point; }
        }

        // Points from the other collider toward the receiving one.
        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public Collider thisCollider
        {
            get { return ColliderFromInstanceId(m_ThisColliderInstanceID); }
        }

        public Collider otherCollider
        {
            get { return ColliderFromInstanceId(m_OtherColliderInstanceID); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Collider ColliderFromInstanceId(int instanceID);
    }

    // One collision as one side sees it. The engine allocates it without
    // running the constructor and fills every field.
    public class Collision
    {
#pragma warning disable 649 // written by the native side only
        Vector3 m_RelativeVelocity;
        Rigidbody m_Rigidbody;
        Collider m_Collider;
        ContactPoint[] m_Contacts;
#pragma warning restore 649

        public Collision() {}

        // The other side's velocity minus the receiver's.
        public Vector3 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Transform transform
        {
            get { return rigidbody != null ? rigidbody.transform : collider.transform; }
        }

        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : m_Collider.gameObject; }
        }

        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }

        public virtual IEnumerator GetEnumerator()
        {
            return contacts.GetEnumerator();
        }

        public Vector3 velocityAlias
        {
            get { return m_RelativeVelocity; }
        }

        public Vector3 constantZero
        {
            get { return Vector3.zero; }
        }

        public Component otherComponent
        {
            get { return m_Rigidbody != null ? (Component)m_Rigidbody : (Component)m_Collider; }
        }
    }
}
