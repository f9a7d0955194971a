using System;
using System.Collections;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Text;

namespace OrvixEngine
{
    public delegate void LogCallback(string message, string stackTrace, LogType type);

    public enum RuntimePlatform
    {
        IPhonePlayer = 8
    }

    public enum ThreadPriority
    {
        Low = 0,
        BelowNormal = 1,
        Normal = 2,
        High = 4
    }

    [Flags]
    public enum UserAuthorization
    {
        WebCam = 1,
        Microphone = 2
    }

    public enum NetworkReachability
    {
        NotReachable = 0,
        ReachableViaCarrierDataNetwork = 1,
        ReachableViaLocalAreaNetwork = 2
    }

    public enum ApplicationInstallMode
    {
        Unknown = 0,
        Store = 1,
        DeveloperBuild = 2,
        Adhoc = 3,
        Enterprise = 4,
        Editor = 5
    }

    public enum SystemLanguage
    {
        Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6,
        Czech = 7, Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13,
        French = 14, German = 15, Greek = 16, Hebrew = 17, Hungarian = 18, Icelandic = 19,
        Indonesian = 20, Italian = 21, Japanese = 22, Korean = 23, Latvian = 24, Lithuanian = 25,
        Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29, Russian = 30, SerboCroatian = 31,
        Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36, Turkish = 37,
        Ukrainian = 38, Vietnamese = 39, ChineseSimplified = 40, ChineseTraditional = 41, Unknown = 42
    }

    // The running player as a whole: levels, quitting, its state and folders,
    // the outside world, and the scripts' view of every log message.
    public sealed class Application
    {
        static volatile LogCallback s_LogHandlers;
        static volatile LogCallback s_ThreadedLogHandlers;
        static LogCallback s_RegisteredLogHandler;

        // The host script language's literals (a web page's script).
        const string kNullLiteral = "null";
        const string kArgumentSeparator = ",";
        const string kListOpen = "[";
        const string kListClose = "]";
        const string kQuotedQuote = "'\"'";

        // --- Quitting and levels -------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Quit();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CancelQuit();

        public static extern int loadedLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern string loadedLevelName
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static void LoadLevel(int index)
        {
            LoadLevelAsync(null, index, false, true);
        }

        public static void LoadLevel(string name)
        {
            LoadLevelAsync(name, -1, false, true);
        }

        public static AsyncOperation LoadLevelAsync(int index)
        {
            return LoadLevelAsync(null, index, false, false);
        }

        public static AsyncOperation LoadLevelAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, false, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(int index)
        {
            return LoadLevelAsync(null, index, true, false);
        }

        public static AsyncOperation LoadLevelAdditiveAsync(string levelName)
        {
            return LoadLevelAsync(levelName, -1, true, false);
        }

        public static void LoadLevelAdditive(int index)
        {
            LoadLevelAsync(null, index, true, true);
        }

        public static void LoadLevelAdditive(string name)
        {
            LoadLevelAsync(name, -1, true, true);
        }

        // By name when index is -1, else by index; null when the level is not in the build.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AsyncOperation LoadLevelAsync(string monoLevelName, int index, bool additive, bool mustCompleteNextFrame);

        public static extern bool isLoadingLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern int levelCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // --- Streaming ---------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern float GetStreamProgressForLevelByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetStreamProgressForLevel(int levelIndex);

        public static float GetStreamProgressForLevel(string levelName)
        {
            return GetStreamProgressForLevelByName(levelName);
        }

        public static extern int streamedBytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CanStreamedLevelBeLoadedByName(string levelName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool CanStreamedLevelBeLoaded(int levelIndex);

        public static bool CanStreamedLevelBeLoaded(string levelName)
        {
            return CanStreamedLevelBeLoadedByName(levelName);
        }

        // --- State and platform ------------------------------------------------------------
        public static extern bool isPlaying
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool isEditor
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern bool isWebPlayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern RuntimePlatform platform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static bool isPlatformGroupOne
        {
            get
            {
                RuntimePlatform p = platform;
                return (int)p == 8 || (int)p == 11 || (int)p == 21 || (int)p == 22 || (int)p == 23;
            }
        }

        public static bool isPlatformGroupTwo
        {
            get
            {
                RuntimePlatform p = platform;
                return (int)p == 9 || (int)p == 25 || (int)p == 10 || (int)p == 27;
            }
        }

        public static bool isPlayerBuild
        {
            get { return !isEditor; }
        }

        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern int targetFrameRate
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern SystemLanguage systemLanguage
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern NetworkReachability internetReachability
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public static extern ThreadPriority backgroundLoadingPriority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static extern bool submitAnalytics
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // --- Objects and screen --------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object mono);

        // The file stays inside the documents folder; the size factor is clamped to 0..16.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CaptureScreenshot(string filename, int superSize);

        public static void CaptureScreenshot(string filename)
        {
            CaptureScreenshot(filename, 0);
        }

        // --- Folders and identity ------------------------------------------------------------
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string streamingAssetsPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string persistentDataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string temporaryCachePath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string orvixVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string version { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string bundleIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string productName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string companyName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string cloudProjectId { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string webSecurityHostUrl { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern ApplicationInstallMode installMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool webSecurityEnabled { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetBuildOrvixVersion();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetNumericOrvixVersion(string version);

        // --- Outside world -----------------------------------------------------------------
        // Handed to the platform's opener as one argument; a URL starting with '-' is refused.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void OpenURL(string url);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_ExternalCall(string script);

        // 0 and 2 end the process at once, 1 reports a fatal error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void CommitSuicide(int mode);

        public static void ExternalCall(string functionName, params object[] args)
        {
            Internal_ExternalCall(BuildScriptCall(functionName, args));
        }

        public static void ExternalEval(string script)
        {
            if (script.Length > 0 && script[script.Length - 1] != ';')
                script += ';';
            Internal_ExternalCall(script);
        }

        static string BuildScriptCall(string functionName, object[] args)
        {
            StringBuilder builder = new StringBuilder();
            builder.Append(functionName);
            builder.Append('(');
            int count = args.Length;
            for (int i = 0; i < count; ++i)
            {
                if (i != 0)
                    builder.Append(kArgumentSeparator);
                builder.Append(ObjectToScriptLiteral(args[i]));
            }
            builder.Append(')');
            builder.Append(';');
            return builder.ToString();
        }

        static string ObjectToScriptLiteral(object o)
        {
            if (o == null)
                return kNullLiteral;
            if (o is string)
            {
                string text = o.ToString();
                text = text.Replace("\\", "\\\\");
                text = text.Replace("\"", "\\\"");
                text = text.Replace("\n", "\\n");
                text = text.Replace("\r", "\\r");
                text = text.Replace("\u0000", "");
                text = text.Replace("\u2028", "");
                text = text.Replace("\u2029", "");
                return '"' + text + '"';
            }
            if (o is int || o is short || o is uint || o is ushort || o is byte)
                return o.ToString();
            if (o is float)
                return ((float)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is double)
                return ((double)o).ToString(NumberFormatInfo.InvariantInfo);
            if (o is char)
            {
                if ((char)o == '"')
                    return kQuotedQuote;
                return '"' + o.ToString() + '"';
            }
            if (o is IList)
            {
                IList list = (IList)o;
                StringBuilder builder = new StringBuilder();
                builder.Append(kListOpen);
                int count = list.Count;
                for (int i = 0; i < count; ++i)
                {
                    if (i != 0)
                        builder.Append(kArgumentSeparator);
                    builder.Append(ObjectToScriptLiteral(list[i]));
                }
                builder.Append(kListClose);
                return builder.ToString();
            }
            return ObjectToScriptLiteral(o.ToString());
        }

        // --- Log handlers ------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetLogCallbackDefined(bool defined, bool threaded);

        public static event LogCallback onLogMessage
        {
            add
            {
                s_LogHandlers += value;
                SetLogCallbackDefined(true, s_ThreadedLogHandlers != null);
            }
            remove
            {
                s_LogHandlers -= value;
            }
        }

        public static event LogCallback onLogMessageThreaded
        {
            add
            {
                s_ThreadedLogHandlers += value;
                SetLogCallbackDefined(true, true);
            }
            remove
            {
                s_ThreadedLogHandlers -= value;
            }
        }

        public static void SetLogHandler(LogCallback handler)
        {
            SetLogHandlerInternal(handler, false);
        }

        public static void SetThreadedLogHandler(LogCallback handler)
        {
            SetLogHandlerInternal(handler, true);
        }

        static void SetLogHandlerInternal(LogCallback handler, bool threaded)
        {
            if (s_RegisteredLogHandler != null)
            {
                onLogMessage -= s_RegisteredLogHandler;
                onLogMessageThreaded -= s_RegisteredLogHandler;
            }
            s_RegisteredLogHandler = handler;
            if (handler != null)
            {
                if (threaded)
                    onLogMessageThreaded += handler;
                else
                    onLogMessage += handler;
            }
        }

        // Whether a message may reach a handler, which is then given it as a string.
        internal static bool hasLogHandlers
        {
            get { return s_LogHandlers != null || s_ThreadedLogHandlers != null; }
        }

        // Called by the engine's logger for every message once a handler was added.
        static void CallLogCallback(string logString, string stackTrace, LogType type, bool invokedOnMainThread)
        {
            if (invokedOnMainThread)
            {
                LogCallback handlers = s_LogHandlers;
                if (handlers != null)
                    handlers(logString, stackTrace, type);
                return;
            }
            LogCallback threadedHandlers = s_ThreadedLogHandlers;
            if (threadedHandlers != null)
                threadedHandlers(logString, stackTrace, type);
        }

        // --- User authorization ------------------------------------------------------------
        // The platform decides; until it grants, access is denied.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation RequestUserAuthorization(UserAuthorization mode);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool HasUserAuthorization(UserAuthorization mode);

        // Closes an open request; a script's reply never grants anything.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReplyToUserAuthorizationRequest(bool reply, bool remember);

        public static void ReplyToUserAuthorizationRequest(bool reply)
        {
            ReplyToUserAuthorizationRequest(reply, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int GetUserAuthorizationRequestMode_Internal();

        public static UserAuthorization GetUserAuthorizationRequestMode()
        {
            return (UserAuthorization)GetUserAuthorizationRequestMode_Internal();
        }
    }
}
