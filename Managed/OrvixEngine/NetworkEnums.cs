namespace OrvixEngine
{
    // Who receives a remote call; bit 2 keeps the call for players that join later.
    public enum RPCMode
    {
        Server = 0,
        Others = 1,
        All = 2,
        OthersBuffered = 5,
        AllBuffered = 6
    }

    // A network view's state synchronisation (its m_StateSynchronization).
    public enum NetworkStateSynchronization
    {
        Off = 0,
        ReliableDeltaCompressed = 1,
        Unreliable = 2
    }

    public enum NetworkPeerType
    {
        Disconnected = 0,
        Server = 1,
        Client = 2
    }

    // What a connect or a server start returned, or why a connect failed.
    public enum NetworkConnectionError
    {
        NoError = 0,
        CreateSocketOrThreadFailure = -2,
        IncorrectParameters = -3,
        EmptyConnectTarget = -4,
        InternalDirectConnectFailed = -5,
        ConnectionFailed = 15,
        AlreadyConnectedToServer = 16,
        TooManyConnectedPlayers = 18,
        RSAPublicKeyMismatch = 21,
        ConnectionBanned = 22,
        InvalidPassword = 23,
        NATTargetNotConnected = 69,
        NATTargetConnectionLost = 71,
        NATPunchthroughFailed = 73
    }

    // What the connection tester found out about this machine.
    public enum ConnectionTesterStatus
    {
        Error = -2,
        Undetermined = -1,
        PublicIPIsConnectable = 2,
        PublicIPPortBlocked = 3,
        PublicIPNoServerStarted = 4,
        LimitedNATPunchthroughPortRestricted = 5,
        LimitedNATPunchthroughSymmetric = 6,
        NATpunchthroughFullCone = 7,
        NATpunchthroughAddressRestrictedCone = 8
    }

    public enum NetworkDisconnection
    {
        Disconnected = 19,
        LostConnection = 20
    }

    // The network manager's log level: errors only, informational lines, every line.
    public enum NetworkLogLevel
    {
        Off = 0,
        Informational = 1,
        Full = 3
    }
}
