using System;
using System.IO;
using System.Globalization;
using System.Threading;
using OrvixEngine;

namespace TestScripts
{
    // Receives queued messages and records the argument's shape.
    public class QueuedMessageReceiver : MonoBehaviour
    {
        static string Describe(object o)
        {
            if (o == null)
                return "null";
            object[] array = o as object[];
            if (array != null)
            {
                string[] parts = new string[array.Length];
                for (int i = 0; i < array.Length; ++i)
                    parts[i] = Describe(array[i]);
                return "[" + String.Join(",", parts) + "]";
            }
            if (o is int)
                return "int:" + o;
            if (o is float)
                return "float:" + ((float)o).ToString(CultureInfo.InvariantCulture);
            if (o is string)
                return "string:" + o;
            return "other:" + o.GetType().Name;
        }

        void Take(object o) { Recorder.Record(name + ":" + Describe(o)); }

        // Makes "<path>.started", then waits (at most five seconds) until the
        // file named by the argument exists: the test's poster thread makes
        // it once its post returned.
        void WaitForFile(string path)
        {
            File.Create(path + ".started").Close();
            for (int i = 0; i < 1000 && !File.Exists(path); ++i)
                Thread.Sleep(5);
            Recorder.Record(File.Exists(path) ? "file" : "timeout");
        }
    }
}
