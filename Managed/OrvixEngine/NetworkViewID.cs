using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A network view's identity on every peer: level prefix, number, kind.
    public struct NetworkViewID
    {
#pragma warning disable 649 // written by the native side only
        int a;
        int b;
        int c;
#pragma warning restore 649

        public static extern NetworkViewID unassigned
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        internal static bool Internal_IsMine(NetworkViewID value)
        {
            return INTERNAL_CALL_Internal_IsMine(ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID value);

        internal static void Internal_GetOwner(NetworkViewID value, out NetworkPlayer player)
        {
            INTERNAL_CALL_Internal_GetOwner(ref value, out player);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID value, out NetworkPlayer player);

        internal static string Internal_GetString(NetworkViewID value)
        {
            return INTERNAL_CALL_Internal_GetString(ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string INTERNAL_CALL_Internal_GetString(ref NetworkViewID value);

        internal static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs)
        {
            return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);

        public bool isMine
        {
            get { return Internal_IsMine(this); }
        }

        public NetworkPlayer owner
        {
            get
            {
                NetworkPlayer player;
                Internal_GetOwner(this, out player);
                return player;
            }
        }

        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs)
        {
            return Internal_Compare(lhs, rhs);
        }

        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs)
        {
            return !Internal_Compare(lhs, rhs);
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkViewID))
                return false;
            return Internal_Compare(this, (NetworkViewID)other);
        }

        public override int GetHashCode()
        {
            return a ^ b ^ c;
        }

        public override string ToString()
        {
            return Internal_GetString(this);
        }
    }
}
