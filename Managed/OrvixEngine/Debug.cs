using System;
using System.Runtime.CompilerServices;
using System.Text;

namespace OrvixEngine
{
    // Scripts' way into the engine's log. Every message goes through
    // Internal_Log with a level: 0 log, 1 warning, anything else error.
    public sealed class Debug
    {
        const string kNullMessage = "Null";

        public Debug()
        {
        }

        // No lines are drawn in the player.
        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, 0f, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end)
        {
            Color white = Color.white;
            INTERNAL_CALL_DrawLine(ref start, ref end, ref white, 0f, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color, float duration, bool depthTest);

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration)
        {
            DrawRay(start, dir, color, duration, true);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color)
        {
            DrawRay(start, dir, color, 0f, true);
        }

        public static void DrawRay(Vector3 start, Vector3 dir)
        {
            DrawRay(start, dir, Color.white, 0f, true);
        }

        public static void DrawRay(Vector3 start, Vector3 dir, Color color, float duration, bool depthTest)
        {
            DrawLine(start, start + dir, color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DebugBreak();

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string msg, Object obj);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_LogException(Exception exception, Object obj);

        // False when the text is longer than the buffer or not all ASCII:
        // the caller then logs it as a string.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool Internal_LogChars(int level, char[] chars, int length, Object context);

        // As long as the engine's own in-place copy of a message.
        const int kInPlaceTextLength = 1024;

        [ThreadStatic]
        static char[] s_InPlaceText;

        static string TextOf(object message)
        {
            return message != null ? message.ToString() : kNullMessage;
        }

        // A line put together in a StringBuilder is logged from a copy of its
        // characters, without its string, while no log handler is there to be
        // given one; the engine reports the same text either way.
        static bool LoggedInPlace(int level, object message, Object context)
        {
            StringBuilder builder = message as StringBuilder;
            if (builder == null || builder.Length > kInPlaceTextLength || Application.hasLogHandlers)
                return false;
            char[] chars = s_InPlaceText;
            if (chars == null)
                s_InPlaceText = chars = new char[kInPlaceTextLength];
            int length = builder.Length;
            builder.CopyTo(0, chars, 0, length);
            return Internal_LogChars(level, chars, length, context);
        }

        public static void Log(object message)
        {
            if (!LoggedInPlace(0, message, null))
                Internal_Log(0, TextOf(message), null);
        }

        public static void Log(object message, Object context)
        {
            if (!LoggedInPlace(0, message, context))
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
            if (!LoggedInPlace(2, message, null))
                Internal_Log(2, TextOf(message), null);
        }

        public static void LogError(object message, Object context)
        {
            if (!LoggedInPlace(2, message, context))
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
            if (!LoggedInPlace(1, message, null))
                Internal_Log(1, message.ToString(), null);
        }

        public static void LogWarning(object message, Object context)
        {
            if (!LoggedInPlace(1, message, context))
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ClearDeveloperConsole();

        public static extern bool developerConsoleVisible
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteLineToLogFile(string message);

        public static void LogException(Exception exception)
        {
            Internal_LogException(exception, null);
        }

        public static void LogException(Exception exception, Object context)
        {
            Internal_LogException(exception, context);
        }

        public static extern bool isDebugBuild
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenConsoleFile();
    }
}
