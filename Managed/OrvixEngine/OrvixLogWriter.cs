using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace OrvixEngine
{
    // Routes the class library's console output to the platform console, not
    // through the engine's log: log callbacks never see it. Nothing is
    // buffered.
    public sealed class OrvixLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToOrvixLog(string s);

        public static void Init()
        {
            Console.SetOut(new OrvixLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToOrvixLog(value.ToString());
        }

        public override void Write(string s)
        {
            WriteStringToOrvixLog(s);
        }
    }

    // The engine's formatting routine for the text forms of its value types.
    public sealed class StringFormatHelper
    {
        public static string FormatString(string format, params object[] args)
        {
            return String.Format(format, args);
        }
    }

    // The platform's global event queue (none on this system) and unique
    // event identifiers for named payloads.
    public sealed class OrvixEventQueueSystem
    {
        const string kEventIdFormat = "REGISTER_EVENT_ID(0x{0:X2}{1:X2}{2:X2}{3:X2}{4:X2}{5:X2}{6:X2}{7:X2}ULL,0x{8:X2}{9:X2}{10:X2}{11:X2}{12:X2}{13:X2}{14:X2}{15:X2}ULL,{16})";

        public static string MakeEventId(string payloadName)
        {
            byte[] bytes = Guid.NewGuid().ToByteArray();
            object[] args = new object[17];
            for (int i = 0; i < 16; ++i)
                args[i] = bytes[i];
            args[16] = payloadName;
            return String.Format(kEventIdFormat, args);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern IntPtr GetGlobalEventQueue();
    }

    // Invokes listeners kept as method handles behind a garbage-collector
    // handle on one target; a throwing listener does not stop the others.
    public sealed class WeakListenerBindings
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void InvokeCallbacks(object inst, GCHandle gchandle, object[] parameters);
    }
}
