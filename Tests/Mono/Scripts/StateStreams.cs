using System;
using OrvixEngine;

namespace TestScripts
{
    // A view's observed script: its values cross in OnSerializeNetworkView,
    // and each read records what arrived.
    public class StateCarrier : MonoBehaviour
    {
        public bool flag;
        public char letter;
        public short small;
        public int count;
        public float amount;
        public Vector3 place;
        public Quaternion turn = Quaternion.identity;
        public NetworkPlayer player;
        public NetworkViewID id;
        public string label = "";
        public static BitStream kept;

        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            kept = stream;
            stream.Serialize(ref flag);
            stream.Serialize(ref letter);
            stream.Serialize(ref small);
            stream.Serialize(ref count);
            stream.Serialize(ref amount);
            stream.Serialize(ref place);
            stream.Serialize(ref turn);
            stream.Serialize(ref player);
            stream.Serialize(ref id);
            stream.Serialize(ref label);
            if (stream.isReading && !stream.isWriting)
                Recorder.Record(gameObject.name + ":read:" + flag + ":" + (int)letter + ":" + small + ":" + count + ":" +
                                amount + ":" + place.y + ":" + turn.z + ":" + player + ":" + (id == GetComponent<NetworkView>().viewID) +
                                ":" + label + ":from " + info.sender);
        }
    }

    public static class StateStreamProbes
    {
        public static void Fill(NetworkView view, int count)
        {
            StateCarrier carrier = view.GetComponent<StateCarrier>();
            carrier.flag = true;
            carrier.letter = '\u0141';
            carrier.small = -7;
            carrier.count = count;
            carrier.amount = 2.5f;
            carrier.place = new Vector3(0, 3, 0);
            carrier.turn = new Quaternion(0, 0, 0.5f, 0.5f);
            carrier.player = Network.connections[0];
            carrier.id = view.viewID;
            carrier.label = "h\u00e9llo";
        }

        // What each use of a stream kept past its call raises.
        public static string UseKept()
        {
            string seen = "";
            Action[] uses = {
                () => { bool b = StateCarrier.kept.isReading; },
                () => { bool b = StateCarrier.kept.isWriting; },
                () => { int i = 1; StateCarrier.kept.Serialize(ref i); },
                () => { Vector3 v = Vector3.zero; StateCarrier.kept.Serialize(ref v); },
                () => { string s = ""; StateCarrier.kept.Serialize(ref s); },
            };
            foreach (Action use in uses)
            {
                try
                {
                    use();
                    seen += "none;";
                }
                catch (NullReferenceException e)
                {
                    seen += e.Message + ";";
                }
            }
            return seen;
        }
    }
}
