using System.IO;
using OrvixEngine;

namespace BuilderScripts
{
    // One side of a two-player session on 127.0.0.1, chosen by "peer.txt" in
    // the working folder: "server", or "client <port>". The server's counter
    // reaches the client through the view's state; each side greets the
    // other with a remote call. The client quits once it has both.
    public class NetworkLoopbackPeer : MonoBehaviour
    {
        int m_Counter;
        bool m_IsClient;
        bool m_Greeted;
        int m_StatesSeen;

        void Awake()
        {
            GetComponent<NetworkView>().observed = this;
        }

        void Start()
        {
            Application.targetFrameRate = 60;
            string[] words = File.ReadAllText("peer.txt").Trim().Split(' ');
            if (words[0] == "server")
            {
                Debug.Log("Server start: " + Network.InitializeServer(4, 0, false));
                return;
            }
            m_IsClient = true;
            Debug.Log("Client start: " + Network.Connect("127.0.0.1", int.Parse(words[1])));
        }

        void Update()
        {
            if (Network.isServer)
                ++m_Counter;
        }

        void OnServerInitialized()
        {
            Debug.Log("Server listening on port " + Network.player.port);
        }

        void OnPlayerConnected(NetworkPlayer player)
        {
            Debug.Log("Player " + player + " connected");
        }

        void OnConnectedToServer()
        {
            Debug.Log("Connected to the server as player " + Network.player);
            GetComponent<NetworkView>().RPC("Greet", RPCMode.Others, "hello from the client");
        }

        [RPC]
        void Greet(string text, NetworkMessageInfo info)
        {
            Debug.Log("Greeting '" + text + "' from player " + info.sender);
            if (Network.isServer)
                GetComponent<NetworkView>().RPC("Greet", info.sender, "hello from the server");
            else
                m_Greeted = true;
            QuitWhenDone();
        }

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref m_Counter);
            if (stream.isReading && m_Counter > 0 && ++m_StatesSeen == 3)
            {
                Debug.Log("Counter states arrive from player " + info.sender);
                QuitWhenDone();
            }
        }

        void QuitWhenDone()
        {
            if (m_IsClient && m_Greeted && m_StatesSeen >= 3)
            {
                Debug.Log("Client done");
                Network.Disconnect();
                Application.Quit();
            }
        }
    }
}
