using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // One peer of a network game, by its player ID (0 is the server).
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(string ip, int port)
        {
            Debug.LogError("A NetworkPlayer cannot be made from an address; use the players the network reports.");
            index = 0;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetIPAddress(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalIP();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPort(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetLocalPort();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPlayerIndex();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetGUID(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalGUID();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetExternalIP();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetExternalPort();

        internal static NetworkPlayer unassigned
        {
            get
            {
                NetworkPlayer player;
                player.index = -1;
                return player;
            }
        }

        bool IsLocal
        {
            get { return index == Internal_GetPlayerIndex(); }
        }

        public string ipAddress
        {
            get { return IsLocal ? Internal_GetLocalIP() : Internal_GetIPAddress(index); }
        }

        public int port
        {
            get { return IsLocal ? Internal_GetLocalPort() : Internal_GetPort(index); }
        }

        // This machine's address as the systems it is connected to see it.
        public string externalIP
        {
            get { return Internal_GetExternalIP(); }
        }

        public int externalPort
        {
            get { return Internal_GetExternalPort(); }
        }

        public string guid
        {
            get { return IsLocal ? Internal_GetLocalGUID() : Internal_GetGUID(index); }
        }

        public static bool operator ==(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index == rhs.index;
        }

        public static bool operator !=(NetworkPlayer lhs, NetworkPlayer rhs)
        {
            return lhs.index != rhs.index;
        }

        public override bool Equals(object other)
        {
            if (!(other is NetworkPlayer))
                return false;
            return ((NetworkPlayer)other).index == index;
        }

        public override int GetHashCode()
        {
            return index;
        }

        public override string ToString()
        {
            return index.ToString();
        }
    }
}
