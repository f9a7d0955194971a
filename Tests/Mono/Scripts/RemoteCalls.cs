using System;
using OrvixEngine;

namespace TestScripts
{
    // Methods other peers call by name; each records what arrived.
    public class RemoteCallTarget : MonoBehaviour
    {
        [RPC]
        void Hit(int amount, string label, NetworkMessageInfo info)
        {
            Recorder.Record(gameObject.name + ":Hit:" + amount + ":" + label.Length + ":" + info.sender);
        }

        [RPC]
        void Points(Vector3[] points, bool flag, float scale)
        {
            Recorder.Record(gameObject.name + ":Points:" + points.Length + ":" + points[1].y + ":" + flag + ":" + scale);
        }

        [RPC]
        void Names(string[] names)
        {
            Recorder.Record(gameObject.name + ":Names");
        }

        [RPC]
        void Flags(bool[] flags)
        {
            string text = gameObject.name + ":Flags";
            foreach (bool flag in flags)
                text += ":" + flag.Equals(true) + "/" + flag.Equals(false);
            Recorder.Record(text);
        }

        [RPC]
        void Aim(NetworkViewID target)
        {
            Recorder.Record(gameObject.name + ":Aim:" + target);
        }

        void Unmarked(int value)
        {
            Recorder.Record(gameObject.name + ":Unmarked");
        }
    }

    // Static probes that make the calls from a view.
    public static class RemoteCallProbes
    {
        public static void SendHit(NetworkView view, int mode, int amount, int labelLength)
        {
            view.RPC("Hit", (RPCMode)mode, amount, new string('x', labelLength));
        }

        public static void SendHitTo(NetworkView view, int player, int amount)
        {
            NetworkPlayer target = new NetworkPlayer();
            foreach (NetworkPlayer p in Network.connections)
                if (p.ToString() == player.ToString())
                    target = p;
            view.RPC("Hit", target, amount, "to");
        }

        public static void SendPoints(NetworkView view)
        {
            view.RPC("Points", RPCMode.Others, new Vector3[] { new Vector3(1, 2, 3), new Vector3(4, 5, 6) }, true, 2.5f);
        }

        public static void SendNames(NetworkView view)
        {
            view.RPC("Names", RPCMode.All, (object)new string[] { "a" });
        }

        public static void SendAim(NetworkView view, NetworkView target)
        {
            view.RPC("Aim", RPCMode.Others, target.viewID);
        }

        public static void SendUnmarked(NetworkView view)
        {
            view.RPC("Unmarked", RPCMode.All, 1);
        }

        public static void SendWrongType(NetworkView view)
        {
            view.RPC("Hit", RPCMode.All, 1.5f, "x");
        }

        public static void SendTooFew(NetworkView view)
        {
            view.RPC("Hit", RPCMode.All, 1);
        }
    }
}

namespace TestScripts
{
    // Hears that network instantiation made its object.
    public class InstantiatedProbe : MonoBehaviour
    {
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Recorder.Record("OnNetworkInstantiate:" + info.sender + ":" + (info.timestamp > 0.0));
        }
    }
}
