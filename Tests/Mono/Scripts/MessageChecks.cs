using System;
using System.Collections.Generic;
using OrvixEngine;

namespace TestScripts
{
    public class ScriptMessageReceiver : MonoBehaviour
    {
        internal static List<string> s_Received = new List<string>();

        void Ping(object value)
        {
            s_Received.Add(gameObject.name + ":" + (value == null ? "null" : value.ToString()));
        }
    }

    // Messages sent by scripts; each group returns its failed expectations.
    public static class MessageChecks
    {
        static string Take()
        {
            string text = String.Join(",", ScriptMessageReceiver.s_Received.ToArray());
            ScriptMessageReceiver.s_Received.Clear();
            return text;
        }

        public static string Directions()
        {
            List<string> failures = new List<string>();
            GameObject top = new GameObject("top");
            GameObject middle = new GameObject("middle");
            GameObject bottom = new GameObject("bottom");
            middle.transform.SetParent(top.transform);
            bottom.transform.SetParent(middle.transform);
            top.AddComponent<ScriptMessageReceiver>();
            middle.AddComponent<ScriptMessageReceiver>();
            bottom.AddComponent<ScriptMessageReceiver>();
            Take();

            middle.SendMessage("Ping", 1);
            string heard = Take();
            if (heard != "middle:1")
                failures.Add("SendMessage: " + heard);
            bottom.GetComponent<ScriptMessageReceiver>().SendMessageUpwards("Ping", "up");
            heard = Take();
            if (heard != "bottom:up,middle:up,top:up")
                failures.Add("SendMessageUpwards: " + heard);
            top.BroadcastMessage("Ping", 2);
            heard = Take();
            if (heard != "top:2,middle:2,bottom:2")
                failures.Add("BroadcastMessage: " + heard);
            top.SendMessage("NoSuchMethod", SendMessageOptions.DontRequireReceiver);
            if (Take() != "")
                failures.Add("a method nobody has");
            return String.Join("\n", failures.ToArray());
        }
    }
}
