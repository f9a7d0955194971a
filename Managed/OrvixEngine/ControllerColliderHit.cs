namespace OrvixEngine
{
    // One shape a character controller's move touched, handed to OnControllerColliderHit.
    // The engine fills the fields by name.
    public class ControllerColliderHit
    {
#pragma warning disable 649 // written by the native side only
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        internal int m_Push;
#pragma warning restore 649

        public CharacterController controller
        {
            get { return m_Controller; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Rigidbody rigidbody
        {
            get { return m_Collider.attachedRigidbody; }
        }

        public GameObject gameObject
        {
            get { return m_Collider.gameObject; }
        }

        public Transform transform
        {
            get { return m_Collider.transform; }
        }

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public Vector3 moveDirection
        {
            get { return m_MoveDirection; }
        }

        public float moveLength
        {
            get { return m_MoveLength; }
        }

        // The engine writes 0 and never reads it again.
        public bool userFlag
        {
            get { return m_Push != 0; }
            set { m_Push = value ? 1 : 0; }
        }
    }
}
