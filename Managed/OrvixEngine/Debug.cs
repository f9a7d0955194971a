using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Scripts' way into the engine's log. Every message goes through
    // Internal_Log with a level: 0 log, 1 warning, anything else error.
    public sealed class Debug
    {
        const string kNullMessage = "Null";

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LogException(Exception exception, Object obj);

        static string TextOf(object message)
        {
            return message != null ? message.ToString() : kNullMessage;
        }

        public static void Log(object message)
        {
            Internal_Log(0, TextOf(message), null);
        }

        public static void Log(object message, Object context)
        {
            Internal_Log(0, TextOf(message), context);
        }

        public static void LogFormat(string format, params object[] args)
        {
            Log(String.Format(format, args));
        }

        public static void LogFormat(Object context, string format, params object[] args)
        {
            Log(String.Format(format, args), context);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, TextOf(message), null);
        }

        public static void LogError(object message, Object context)
        {
            Internal_Log(2, message.ToString(), context);
        }

        public static void LogErrorFormat(string format, params object[] args)
        {
            LogError(String.Format(format, args));
        }

        public static void LogErrorFormat(Object context, string format, params object[] args)
        {
            LogError(String.Format(format, args), context);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }

        public static void LogWarning(object message, Object context)
        {
            Internal_Log(1, message.ToString(), context);
        }

        public static void LogWarningFormat(string format, params object[] args)
        {
            LogWarning(String.Format(format, args));
        }

        public static void LogWarningFormat(Object context, string format, params object[] args)
        {
            LogWarning(String.Format(format, args), context);
        }

        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        public static void LogException(Exception exception, Object context)
        {
            Internal_LogException(exception, context);
        }
    }
}
