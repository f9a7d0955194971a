using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum MasterServerEvent
    {
        RegistrationFailedGameType = 0,
        RegistrationFailedGameName = 1,
        RegistrationFailedNoServer = 2,
        RegistrationSucceeded = 3,
        HostListReceived = 4
    }

    // One host of a master server's answer; filled natively.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class HostData
    {
        int m_Nat;
        string m_GameType;
        string m_GameName;
        int m_ConnectedPlayers;
        int m_PlayerLimit;
        string[] m_IP;
        int m_Port;
        int m_PasswordProtected;
        string m_Comment;
        string m_GUID;

        public bool useNat
        {
            get { return m_Nat != 0; }
            set { m_Nat = value ? 1 : 0; }
        }

        public string gameType
        {
            get { return m_GameType; }
            set { m_GameType = value; }
        }

        public string gameName
        {
            get { return m_GameName; }
            set { m_GameName = value; }
        }

        public int connectedPlayers
        {
            get { return m_ConnectedPlayers; }
            set { m_ConnectedPlayers = value; }
        }

        public int playerLimit
        {
            get { return m_PlayerLimit; }
            set { m_PlayerLimit = value; }
        }

        public string[] ip
        {
            get { return m_IP; }
            set { m_IP = value; }
        }

        public int port
        {
            get { return m_Port; }
            set { m_Port = value; }
        }

        public bool passwordProtected
        {
            get { return m_PasswordProtected != 0; }
            set { m_PasswordProtected = value ? 1 : 0; }
        }

        public string comment
        {
            get { return m_Comment; }
            set { m_Comment = value; }
        }

        public string guid
        {
            get { return m_GUID; }
            set { m_GUID = value; }
        }
    }

    // Registration of the running server with the master server, and the
    // hosts of a game type; answers arrive as OnMasterServerEvent.
    public sealed class MasterServer
    {
        public static extern string ipAddress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int port
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RequestHostList(string gameTypeName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern HostData[] PollHostList();

        public static void RegisterHost(string gameTypeName, string gameName)
        {
            RegisterHost(gameTypeName, gameName, "");
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RegisterHost(string gameTypeName, string gameName, string comment);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnregisterHost();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearHostList();

        public static extern int updateRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool dedicatedServer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
