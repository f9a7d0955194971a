using System;
using OrvixEngine;

namespace TestScripts
{
    // Scripts' view of the network manager the suite installs, idle at the start.
    public static class NetworkChecks
    {
        public static string Values()
        {
            Expect e = new Expect();
            NetworkPlayer made = new NetworkPlayer("127.0.0.1", 1);
            e.Equal("an address makes the server's index", "0", made.ToString());
            e.True("players compare by index", made == default(NetworkPlayer));
            e.False("a player is no view ID", made.Equals((object)NetworkViewID.unassigned));
            e.False("a player is no string", made.Equals("0"));
            e.False("a player is not null", made.Equals(null));
            e.Equal("hash of a player", 0, made.GetHashCode());
            NetworkViewID none = NetworkViewID.unassigned;
            e.True("unassigned equals itself", none == NetworkViewID.unassigned);
            e.Equal("unassigned text", "AllocatedID: 0", none.ToString());
            e.Equal("unassigned hash", 0, none.GetHashCode());
            NetworkMessageInfo info = new NetworkMessageInfo();
            e.True("a message without a view names none", info.networkView == null);
            return e.Report();
        }

        // Endpoints and addresses that were never set read as the unassigned
        // address's name, not as empty text.
        public static string UnsetAddresses()
        {
            Expect e = new Expect();
            const string unset = "UNASSIGNED_SYSTEM_ADDRESS";
            e.Equal("the connection tester", unset, Network.connectionTesterIP);
            e.Equal("the proxy", unset, Network.proxyIP);
            e.Equal("this peer from outside", unset, Network.player.externalIP);
            e.Equal("the master server", unset, MasterServer.ipAddress);
            Network.proxyIP = "127.0.0.2";
            e.Equal("a set proxy", "127.0.0.2", Network.proxyIP);
            return e.Report();
        }

        public static string Services()
        {
            Expect e = new Expect();
            Network.natFacilitatorIP = "127.0.0.1";
            Network.natFacilitatorPort = 50123;
            e.Equal("the facilitator with its port", "127.0.0.1:50123", Network.natFacilitatorIP);
            e.Equal("the facilitator's port", 50123, Network.natFacilitatorPort);
            Network.natFacilitatorIP = "facilitator.example";
            e.Equal("a host name is refused", "127.0.0.1:50123", Network.natFacilitatorIP);
            Network.proxyIP = "127.0.0.2";
            Network.proxyPort = 10999;
            Network.proxyPassword = "relay";
            e.Equal("the proxy without its port", "127.0.0.2", Network.proxyIP);
            e.Equal("the proxy's port", 10999, Network.proxyPort);
            e.Equal("the proxy's password", "relay", Network.proxyPassword);
            Network.useProxy = true;
            e.True("through the proxy", Network.useProxy);
            Network.useProxy = false;
            Network.useNat = false;
            e.Equal("a GUID connect asks the facilitator", NetworkConnectionError.NoError, Network.Connect("12345"));
            e.True("a GUID connect uses NAT", Network.useNat);
            Network.Disconnect(0);
            e.Equal("a direct connect", NetworkConnectionError.NoError, Network.Connect("127.0.0.1", 9));
            e.False("a direct connect leaves NAT", Network.useNat);
            Network.Disconnect(0);
            return e.Report();
        }

        // Which way a host record is connected to shows in the result: an
        // empty address list gives EmptyConnectTarget, a GUID connect asks the
        // facilitator and turns NAT on.
        public static string HostRecords()
        {
            Expect e = new Expect();
            bool raised = false;
            try
            {
                Network.Connect((HostData)null);
            }
            catch (NullReferenceException)
            {
                raised = true;
            }
            e.True("a null record raises", raised);
            e.Equal("no addresses", NetworkConnectionError.EmptyConnectTarget, Network.Connect(new string[0], 25000));
            e.Equal("null addresses", NetworkConnectionError.EmptyConnectTarget, Network.Connect((string[])null, 25000));
            e.Equal("several addresses are pinged", NetworkConnectionError.NoError,
                    Network.Connect(new string[] { "192.0.2.1", "192.0.2.2" }, 25000, "pw"));
            Network.Disconnect(0);

            HostData host = new HostData();
            host.ip = new string[0];
            host.port = 25000;
            host.useNat = true;
            host.guid = "";
            e.Equal("NAT without a GUID uses the addresses", NetworkConnectionError.EmptyConnectTarget, Network.Connect(host));
            host.guid = null;
            e.Equal("NAT with a null GUID uses the addresses", NetworkConnectionError.EmptyConnectTarget, Network.Connect(host));
            host.guid = "12345";
            host.useNat = false;
            e.Equal("a GUID without NAT uses the addresses", NetworkConnectionError.EmptyConnectTarget,
                    Network.Connect(host, "pw"));
            Network.natFacilitatorIP = "127.0.0.1";
            host.useNat = true;
            e.Equal("a GUID with NAT asks the facilitator", NetworkConnectionError.NoError, Network.Connect(host));
            e.True("through NAT", Network.useNat);
            Network.Disconnect(0);
            return e.Report();
        }

        public static string Pings()
        {
            Expect e = new Expect();
            Ping ping = new Ping("");
            e.Equal("no address", "", ping.ip);
            int waited = 0;
            while (!ping.isDone && waited < 3000)
            {
                System.Threading.Thread.Sleep(10);
                waited += 10;
            }
            e.True("a ping without an address ends", ping.isDone);
            e.Equal("unmeasured", -1, ping.time);
            ping.DestroyPing();
            ping.DestroyPing();
            e.False("a released ping is not done", ping.isDone);

            Ping loopback = new Ping("127.0.0.1");
            e.Equal("its address", "127.0.0.1", loopback.ip);
            e.True("measured or unanswered", loopback.time == -1 || loopback.isDone);
            loopback.DestroyPing();
            return e.Report();
        }

        public static string Server()
        {
            Expect e = new Expect();
            e.Equal("idle", NetworkPeerType.Disconnected, Network.peerType);
            e.Equal("server start", NetworkConnectionError.NoError, Network.InitializeServer(4, 0, false));
            e.True("server", Network.isServer);
            e.False("no client", Network.isClient);
            e.Equal("the server is player 0", "0", Network.player.ToString());
            e.Equal("nobody connected", 0, Network.connections.Length);
            e.True("the local port is bound", Network.player.port > 0);
            e.Equal("the local address is dotted IPv4", 4, Network.player.ipAddress.Split('.').Length);

            NetworkViewID id = Network.AllocateViewID();
            e.Equal("the first ID", "AllocatedID: 1", id.ToString());
            e.True("the server's own ID", id.isMine);
            e.True("owned by the server", id.owner == Network.player);
            e.False("IDs differ from unassigned", id == NetworkViewID.unassigned);
            e.True("boxed IDs compare", id.Equals((object)id));

            GameObject go = new GameObject("networked");
            NetworkView view = go.AddComponent<NetworkView>();
            view.viewID = id;
            e.True("the view's ID", view.viewID == id);
            e.True("the view is the server's", view.isMine);
            e.True("the view is found by its ID", NetworkView.Find(id) == view);
            view.group = 3;
            view.group = 32;
            e.Equal("a group past 31 is refused", 3, view.group);
            view.stateSynchronization = NetworkStateSynchronization.Unreliable;
            e.Equal("synchronisation", NetworkStateSynchronization.Unreliable, view.stateSynchronization);
            view.observed = go.transform;
            e.True("observed", view.observed == go.transform);
            e.False("no scope for a player not connected", view.SetScope(Network.player, true));

            Network.sendRate = 30.0f;
            e.Exact("send rate", 30.0f, Network.sendRate);
            Network.minimumAllocatableViewIDs = 150;
            e.Equal("minimum view IDs", 150, Network.minimumAllocatableViewIDs);
            Network.minimumAllocatableViewIDs = 100;
            e.True("network time runs", Network.time > 0.0);
            Network.Destroy(go);
            e.True("destroyed through its view", NetworkView.Find(id) == null);

            Network.Disconnect();
            e.Equal("disconnected", NetworkPeerType.Disconnected, Network.peerType);
            e.False("no longer a server", Network.isServer);
            return e.Report();
        }
    }
}
