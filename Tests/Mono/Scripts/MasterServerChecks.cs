using System;
using OrvixEngine;

namespace TestScripts
{
    public static class MasterServerProbes
    {
        public static void Register()
        {
            MasterServer.RegisterHost("arena", "Duel");
        }

        public static void Request()
        {
            MasterServer.RequestHostList("arena");
        }

        // Two polls, whether they gave distinct objects, then each host.
        public static string Hosts()
        {
            HostData[] first = MasterServer.PollHostList();
            HostData[] second = MasterServer.PollHostList();
            string text = first.Length + ":" + (first != second) + ":" + (first.Length > 0 && first[0] != second[0]);
            foreach (HostData h in first)
                text += "|" + h.gameName + "," + h.gameType + "," + h.useNat + "," + h.connectedPlayers + "," +
                        h.playerLimit + "," + string.Join(";", h.ip) + "," + h.port + "," + h.passwordProtected + "," +
                        h.comment + "," + h.guid;
            return text;
        }

        // The tester's address as set, then a test with no tester answering.
        public static string TesterSettings()
        {
            Network.connectionTesterIP = "127.0.0.1";
            Network.connectionTesterPort = 4567;
            return Network.connectionTesterIP + ":" + Network.connectionTesterPort + ":" + Network.TestConnection();
        }

        public static string Settings()
        {
            MasterServer.updateRate = 3;
            MasterServer.dedicatedServer = true;
            HostData made = new HostData();
            string fresh = (made.gameName == null) + "," + (made.ip == null) + "," + made.port + "," + made.useNat;
            made.useNat = true;
            return MasterServer.ipAddress + ":" + MasterServer.port + ":" + MasterServer.updateRate + ":" +
                   MasterServer.dedicatedServer + ":" + fresh + ":" + made.useNat;
        }
    }
}
