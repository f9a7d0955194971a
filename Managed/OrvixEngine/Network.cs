using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Drives the network manager: server and client roles, players, view
    // IDs, objects made and destroyed on every peer.
    public sealed class Network
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern NetworkConnectionError InitializeServer(int connections, int listenPort, bool useNat);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_InitializeServerDeprecated(int connections, int listenPort);

        public static NetworkConnectionError InitializeServer(int connections, int listenPort)
        {
            return Internal_InitializeServerDeprecated(connections, listenPort);
        }

        public static extern string incomingPassword
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern NetworkLogLevel logLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InitializeSecurity();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToSingleIP(string IP, int remotePort, int localPort, string password);

        public static NetworkConnectionError Connect(string IP, int remotePort, int localPort)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, localPort, string.Empty);
        }

        public static NetworkConnectionError Connect(string IP, int remotePort)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, 0, string.Empty);
        }

        public static NetworkConnectionError Connect(string IP, int remotePort, string password)
        {
            return Internal_ConnectToSingleIP(IP, remotePort, 0, password);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToIPs(string[] IP, int remotePort, int localPort, string password);

        public static NetworkConnectionError Connect(string[] IPs, int remotePort, int localPort)
        {
            return Internal_ConnectToIPs(IPs, remotePort, localPort, string.Empty);
        }

        public static NetworkConnectionError Connect(string[] IPs, int remotePort)
        {
            return Internal_ConnectToIPs(IPs, remotePort, 0, string.Empty);
        }

        public static NetworkConnectionError Connect(string[] IPs, int remotePort, string password)
        {
            return Internal_ConnectToIPs(IPs, remotePort, 0, password);
        }

        public static NetworkConnectionError Connect(HostData hostData)
        {
            return Connect(hostData, string.Empty);
        }

        // Through NAT punch-through only when the host uses it and has a GUID
        // to be found by; otherwise its addresses are tried in turn.
        public static NetworkConnectionError Connect(HostData hostData, string password)
        {
            if (hostData == null)
                throw new System.NullReferenceException();
            if (!string.IsNullOrEmpty(hostData.guid) && hostData.useNat)
                return Internal_ConnectToGuid(hostData.guid, password);
            return Internal_ConnectToIPs(hostData.ip, hostData.port, 0, password);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern NetworkConnectionError Internal_ConnectToGuid(string guid, string password);

        public static NetworkConnectionError Connect(string GUID)
        {
            return Internal_ConnectToGuid(GUID, string.Empty);
        }

        public static NetworkConnectionError Connect(string GUID, string password)
        {
            return Internal_ConnectToGuid(GUID, password);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Disconnect(int timeout);

        public static void Disconnect()
        {
            Disconnect(200);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CloseConnection(NetworkPlayer target, bool sendDisconnectionNotification);

        public static extern NetworkPlayer[] connections
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPlayer();

        public static NetworkPlayer player
        {
            get
            {
                NetworkPlayer p;
                p.index = Internal_GetPlayer();
                return p;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_AllocateViewID(out NetworkViewID viewID);

        public static NetworkViewID AllocateViewID()
        {
            NetworkViewID id = new NetworkViewID();
            Internal_AllocateViewID(out id);
            return id;
        }

        public static Object Instantiate(Object prefab, Vector3 position, Quaternion rotation, int group)
        {
            return INTERNAL_CALL_Instantiate(prefab, ref position, ref rotation, group);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Instantiate(Object prefab, ref Vector3 position, ref Quaternion rotation, int group);

        public static void Destroy(NetworkViewID viewID)
        {
            INTERNAL_CALL_Destroy(ref viewID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Destroy(ref NetworkViewID viewID);

        public static void Destroy(GameObject gameObject)
        {
            if (gameObject == null)
                return;
            NetworkView view = gameObject.GetComponent<NetworkView>();
            if (view == null)
            {
                Debug.LogError("Network.Destroy needs a game object with a NetworkView.", gameObject);
                return;
            }
            Destroy(view.viewID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyPlayerObjects(NetworkPlayer playerID);

        static void Internal_RemoveRPCs(NetworkPlayer playerToRemove, NetworkViewID viewID, uint channelMask)
        {
            INTERNAL_CALL_Internal_RemoveRPCs(playerToRemove, ref viewID, channelMask);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_RemoveRPCs(NetworkPlayer playerToRemove, ref NetworkViewID viewID, uint channelMask);

        public static void RemoveRPCs(NetworkPlayer playerToRemove)
        {
            Internal_RemoveRPCs(playerToRemove, NetworkViewID.unassigned, 0xFFFFFFFFu);
        }

        public static void RemoveRPCs(NetworkPlayer playerToRemove, int group)
        {
            Internal_RemoveRPCs(playerToRemove, NetworkViewID.unassigned, 1u << (group & 31));
        }

        public static void RemoveRPCs(NetworkViewID viewID)
        {
            Internal_RemoveRPCs(NetworkPlayer.unassigned, viewID, 0xFFFFFFFFu);
        }

        public static void RemoveRPCsInGroup(int group)
        {
            Internal_RemoveRPCs(NetworkPlayer.unassigned, NetworkViewID.unassigned, 1u << (group & 31));
        }

        public static extern bool isClient
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool isServer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern NetworkPeerType peerType
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetLevelPrefix(int prefix);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetLastPing(NetworkPlayer player);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetAveragePing(NetworkPlayer player);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HavePublicAddress();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ConnectionTesterStatus TestConnection(bool forceTest);

        public static ConnectionTesterStatus TestConnection()
        {
            return TestConnection(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ConnectionTesterStatus TestConnectionNAT(bool forceTest);

        public static ConnectionTesterStatus TestConnectionNAT()
        {
            return TestConnectionNAT(false);
        }

        public static extern string connectionTesterIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int connectionTesterPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool useNat
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string natFacilitatorIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int natFacilitatorPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string proxyIP
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int proxyPort
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool useProxy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern string proxyPassword
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern float sendRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool isMessageQueueRunning
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetReceivingEnabled(NetworkPlayer player, int group, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSendingGlobal(int group, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_SetSendingSpecific(NetworkPlayer player, int group, bool enabled);

        public static void SetSendingEnabled(int group, bool enabled)
        {
            Internal_SetSendingGlobal(group, enabled);
        }

        public static void SetSendingEnabled(NetworkPlayer player, int group, bool enabled)
        {
            Internal_SetSendingSpecific(player, group, enabled);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_GetTime(out double t);

        public static double time
        {
            get
            {
                double t = 0;
                Internal_GetTime(out t);
                return t;
            }
        }

        public static extern int minimumAllocatableViewIDs
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int maxConnections
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
