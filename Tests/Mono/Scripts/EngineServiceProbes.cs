using System;
using System.Collections.Generic;
using System.Text;
using System.Threading;
using OrvixEngine;
using Random = OrvixEngine.Random;
using Object = OrvixEngine.Object;

namespace TestScripts
{
    // Two script types for loads by type.
    public class FirstScript : MonoBehaviour
    {
    }

    public class SecondScript : MonoBehaviour
    {
    }

    // Two script assets for bundle loads by type; only the second has the interface.
    public interface IBundleEntry
    {
    }

    public class FirstEntry : ScriptableObject
    {
    }

    public class SecondEntry : ScriptableObject, IBundleEntry
    {
    }

    // Probes of the engine services the scripts reach (time, random, player
    // preferences, application, asynchronous operations, layers, hashes,
    // text assets, resources). Each answers a text the native test compares.
    public static class EngineServiceProbes
    {
        static string Bits(float f)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(f), 0).ToString("x8");
        }

        // The exception an action raises, as "Type:message", or "none".
        internal static string Raises(Action action)
        {
            try
            {
                action();
                return "none";
            }
            catch (Exception e)
            {
                return e.GetType().Name + ":" + e.Message;
            }
        }

        // --- Random --------------------------------------------------------------------------
        public static string SeedZero()
        {
            Random.seed = 0;
            int before = Random.seed;
            float v = Random.value;
            return before + "," + Bits(v) + "," + Random.seed;
        }

        public static string EqualRangeTakesNoDraw()
        {
            Random.seed = 42;
            float plain = Random.value;
            Random.seed = 42;
            int same = Random.Range(5, 5);
            float after = Random.value;
            return same + "," + (Bits(plain) == Bits(after));
        }

        public static string ReversedRangeBounds()
        {
            Random.seed = 7;
            int low = int.MaxValue;
            int high = int.MinValue;
            for (int i = 0; i < 5000; ++i)
            {
                int r = Random.Range(10, 0);
                low = Math.Min(low, r);
                high = Math.Max(high, r);
            }
            int upLow = int.MaxValue;
            int upHigh = int.MinValue;
            for (int i = 0; i < 5000; ++i)
            {
                int r = Random.Range(0, 10);
                upLow = Math.Min(upLow, r);
                upHigh = Math.Max(upHigh, r);
            }
            return low + ".." + high + "," + upLow + ".." + upHigh;
        }

        // Same seed, same calls: the same bits; the draws stay in their shapes.
        public static string SequenceRepeats()
        {
            string[] runs = new string[2];
            for (int run = 0; run < 2; ++run)
            {
                Random.seed = 1234;
                Vector3 inside = Random.insideUnitSphere;
                Vector3 on = Random.onUnitSphere;
                Vector2 circle = Random.insideUnitCircle;
                Quaternion rotation = Random.rotation;
                Quaternion uniform = Random.rotationUniform;
                float range = Random.Range(2.0f, 1.0f);
                runs[run] = Bits(inside.x) + Bits(inside.y) + Bits(inside.z) + Bits(on.x) + Bits(on.z) + Bits(circle.x) +
                            Bits(circle.y) + Bits(rotation.w) + Bits(uniform.w) + Bits(range);
            }
            bool shapes = true;
            for (int i = 0; i < 200; ++i)
            {
                Vector3 inside = Random.insideUnitSphere;
                Vector3 on = Random.onUnitSphere;
                Vector2 circle = Random.insideUnitCircle;
                Quaternion q = Random.rotation;
                Quaternion u = Random.rotationUniform;
                float f = Random.Range(2.0f, 1.0f);
                shapes &= inside.x * inside.x + inside.y * inside.y + inside.z * inside.z <= 1.0001f;
                shapes &= Math.Abs(on.x * on.x + on.y * on.y + on.z * on.z - 1.0f) < 0.001f;
                shapes &= circle.x * circle.x + circle.y * circle.y <= 1.0001f;
                shapes &= q.w >= 0.0f && u.w >= 0.0f;
                shapes &= Math.Abs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) < 0.001f;
                shapes &= Math.Abs(u.x * u.x + u.y * u.y + u.z * u.z + u.w * u.w - 1.0f) < 0.001f;
                shapes &= f >= 1.0f && f <= 2.0f;
            }
            return (runs[0] == runs[1]) + "," + shapes;
        }

        // --- Time ----------------------------------------------------------------------------
        public static string TimeSetters()
        {
            Time.timeScale = 2.0f;
            Time.timeScale = 100.5f;
            float afterBad = Time.timeScale;
            Time.timeScale = -0.1f;
            float afterNegative = Time.timeScale;
            Time.timeScale = 100.0f;
            float top = Time.timeScale;
            Time.timeScale = 1.0f;
            Time.fixedDeltaTime = 0.0f;
            string low = Bits(Time.fixedDeltaTime);
            Time.maximumDeltaTime = 0.5f;
            Time.fixedDeltaTime = 20.0f;
            float high = Time.fixedDeltaTime;
            float maximum = Time.maximumDeltaTime;
            Time.fixedDeltaTime = 0.02f;
            Time.maximumDeltaTime = 0.001f;
            float raised = Time.maximumDeltaTime;
            return afterBad + "," + afterNegative + "," + top + "," + low + "," + high + "," + maximum + "," + raised;
        }

        public static string Clocks()
        {
            float a = Time.realtimeSinceStartup;
            System.Threading.Thread.Sleep(20);
            float b = Time.realtimeSinceStartup;
            return (b > a) + "," + (Time.frameCount >= 0) + "," + (Time.deltaTime >= 0.0f);
        }

        // --- Player preferences ----------------------------------------------------------------
        public static string PrefsKinds()
        {
            PlayerPrefs.DeleteAll();
            PlayerPrefs.SetFloat("k", 1.5f);
            int asInt = PlayerPrefs.GetInt("k", 7);
            bool hasFloat = PlayerPrefs.HasKey("k");
            PlayerPrefs.SetInt("k", 3);
            float asFloat = PlayerPrefs.GetFloat("k", 2.0f);
            string asString = PlayerPrefs.GetString("k", "d");
            PlayerPrefs.SetInt("a@b", 9);
            int mapped = PlayerPrefs.GetInt("a_b");
            string missing = PlayerPrefs.GetString("missing", null);
            PlayerPrefs.SetString("s", null);
            string stored = PlayerPrefs.GetString("s", "x");
            PlayerPrefs.DeleteKey("a_b");
            bool deleted = !PlayerPrefs.HasKey("a@b");
            PlayerPrefs.DeleteKey("never");
            return asInt + "," + hasFloat + "," + asFloat + "," + asString + "," + mapped + "," + (missing == "") + "," +
                   (stored == "") + "," + deleted + "," + PlayerPrefs.GetInt("gone") + "," + PlayerPrefs.GetFloat("gone");
        }

        public static string PrefsSave(string key, string value)
        {
            PlayerPrefs.SetString(key, value);
            PlayerPrefs.SetInt("count", 5);
            PlayerPrefs.Save();
            return PlayerPrefs.GetString(key);
        }

        // Keys and texts holding NUL are refused whole, never cut at the NUL.
        public static string PrefsWithNul()
        {
            PlayerPrefs.DeleteAll();
            PlayerPrefs.SetString("a", "kept");
            PlayerPrefs.SetInt("n", 4);
            // Long enough to leave the short ASCII conversion.
            string longKey = new string('k', 300) + "\0n";
            string refusals = Raises(() => PlayerPrefs.SetString("a\0b", "v")) + "|" +
                              Raises(() => PlayerPrefs.SetString("a", "before\0after")) + "|" +
                              Raises(() => PlayerPrefs.SetInt("n\0x", 1)) + "|" +
                              Raises(() => PlayerPrefs.SetFloat(longKey, 1.0f));
            PlayerPrefs.DeleteKey("a\0q");
            return refusals + "|" + PlayerPrefs.GetString("a") + "," + PlayerPrefs.GetInt("n") + "," +
                   PlayerPrefs.GetString("a\0z", "default") + "," + PlayerPrefs.GetInt("n\0", 9) + "," +
                   PlayerPrefs.GetFloat("n\0", 2.5f) + "," + PlayerPrefs.HasKey("a\0") + "," + PlayerPrefs.HasKey("a");
        }

        public static string PrefsWrite()
        {
            return Raises(() => PlayerPrefs.SetInt("x", 1));
        }

        // --- Application ------------------------------------------------------------------------
        public static string LoadMissingLevel()
        {
            int before = Application.loadedLevel;
            Application.LoadLevel("Nope");
            AsyncOperation op = Application.LoadLevelAsync("Nope");
            return before + "," + Application.loadedLevel + "," + (op == null);
        }

        public static string PlatformFacts()
        {
            return (int)Application.platform + "," + Application.isPlatformGroupOne + "," + Application.isPlatformGroupTwo + "," +
                   Application.isPlaying + "," + Application.isEditor + "," + Application.isPlayerBuild + "," +
                   Application.isWebPlayer + "," + Application.GetStreamProgressForLevel(-1) + "," + Application.streamedBytes;
        }

        public static string ExternalCalls()
        {
            Application.ExternalCall("f", 3.5f, "a\"b", 'q', '"', null, 7L, new int[] { 1, 2 });
            Application.ExternalEval("x()");
            Application.ExternalEval("y();");
            Application.ExternalEval("");
            return "";
        }

        static List<string> s_Logged = new List<string>();

        static void RecordLog(string message, string stackTrace, LogType type)
        {
            s_Logged.Add((int)type + ":" + message);
            if (message == "nested")
                Debug.Log("inner");
        }

        public static string LogHandlers()
        {
            s_Logged.Clear();
            Application.onLogMessage += RecordLog;
            Debug.Log("plain");
            Debug.LogWarning("warn");
            Debug.LogError("err");
            Debug.Log("nested");
            Application.onLogMessage -= RecordLog;
            Debug.Log("after");
            Application.onLogMessageThreaded += RecordLog;
            Debug.Log("main only");
            Application.onLogMessageThreaded -= RecordLog;
            Application.SetLogHandler(RecordLog);
            Debug.Log("handler");
            Application.SetLogHandler(null);
            Debug.Log("no handler");
            return String.Join("|", s_Logged.ToArray());
        }

        public static string LogText(string text)
        {
            Debug.Log(text);
            return "";
        }

        public static string LogBuilderText(string text)
        {
            Debug.Log(new StringBuilder(text));
            return "";
        }

        public static string BuilderLinesToHandlers()
        {
            s_Logged.Clear();
            Application.onLogMessage += RecordLog;
            Debug.Log(new StringBuilder("plain"));
            Debug.LogWarning(new StringBuilder("warn"));
            Debug.LogError(new StringBuilder("err"));
            Debug.Log(new StringBuilder("na\u00efve \u65e5\u672c"));
            Debug.Log(new StringBuilder(new string('y', 1500)));
            Application.onLogMessage -= RecordLog;
            Debug.Log(new StringBuilder("after"));
            Application.onLogMessageThreaded += RecordLog;
            Debug.Log(new StringBuilder("threaded"));
            Application.onLogMessageThreaded -= RecordLog;
            for (int i = 0; i < s_Logged.Count; ++i)
            {
                if (s_Logged[i] == "3:" + new string('y', 1500))
                    s_Logged[i] = "3:y*1500";
            }
            return String.Join("|", s_Logged.ToArray());
        }

        static readonly StringBuilder s_FrameLine = new StringBuilder(64);

        // A log line put together in a kept builder, as a game logs each action.
        public static void LogBuilderLine()
        {
            s_FrameLine.Length = 0;
            s_FrameLine.Append("Unit ").Append("Alpha").Append(" moves to ").Append('7').Append(", ").Append('3');
            Debug.Log(s_FrameLine);
        }

        // The bytes the calling thread allocated over `lines` builder lines of
        // its own, after a first one.
        static long BytesForBuilderLines(StringBuilder line, int lines)
        {
            line.Length = 0;
            line.Append("worker line");
            Debug.Log(line);
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < lines; ++i)
                Debug.Log(line);
            return GC.GetAllocatedBytesForCurrentThread() - before;
        }

        // What 100 builder lines logged on a thread of their own allocate there.
        public static string BuilderLinesOnAnotherThread()
        {
            long allocated = -1;
            var line = new StringBuilder(64);
            var worker = new Thread(() => { allocated = BytesForBuilderLines(line, 100); });
            worker.Start();
            worker.Join();
            return allocated.ToString();
        }

        public static string UserAuthorizationIsThePlatforms()
        {
            AsyncOperation op = Application.RequestUserAuthorization(UserAuthorization.WebCam);
            Application.ReplyToUserAuthorizationRequest(true);
            return op.isDone + "," + Application.HasUserAuthorization(UserAuthorization.WebCam) + "," +
                   Application.HasUserAuthorization(UserAuthorization.Microphone);
        }

        public static string OpenURL(string url)
        {
            Application.OpenURL(url);
            return "";
        }

        // --- Asynchronous operations ------------------------------------------------------------
        public static string HandleWithoutOperation()
        {
            AsyncOperation op = new AsyncOperation();
            return Raises(() => { bool b = op.isDone; }) + "|" + Raises(() => op.priority = 1);
        }

        public static string FinalizeEmptyHandles()
        {
            for (int i = 0; i < 100; ++i)
                new AsyncOperation();
            GC.Collect();
            GC.WaitForPendingFinalizers();
            return "finalized";
        }

        public static string Priority()
        {
            AsyncOperation op = Resources.UnloadUnusedAssets();
            op.priority = -5;
            int negative = op.priority;
            op.priority = 3;
            return negative + "," + op.priority;
        }

        // --- Layers, hashes ----------------------------------------------------------------------
        public static string Layers()
        {
            LayerMask mask = -1;
            int back = mask;
            return LayerMask.GetMask("Ground", "Water9") + "," + LayerMask.GetMask("Default") + "," + LayerMask.GetMask("Nothing here") + "," +
                   LayerMask.GetMask() + "," + back + "," + LayerMask.NameToLayer("Ground") + "," + LayerMask.LayerToName(9) + "," +
                   (LayerMask.LayerToName(32) == "") + "," + (LayerMask.LayerToName(-1) == "") + "," +
                   Raises(() => LayerMask.GetMask(null));
        }

        public static string Hashes()
        {
            Hash128 h = new Hash128(1, 0, 0, 0);
            Hash128 back = Hash128.Parse(h.ToString());
            Hash128 mixed = new Hash128(0xdeadbeef, 0x01234567, 0x89abcdef, 0xfedcba98);
            return h + "|" + back + "|" + (Hash128.Parse(mixed.ToString()).ToString() == mixed.ToString()) + "|" +
                   Hash128.Parse("") + "|" + Hash128.Parse("f") + "|" + Hash128.Parse("ff") + "|" + Hash128.Parse("FFzz") + "|" +
                   Hash128.Parse("0102030405060708090a0b0c0d0e0f10aabbccdd");
        }

        // --- Text assets and resources ----------------------------------------------------------------
        public static string TextOfAsset(TextAsset asset)
        {
            return asset.text.Length + ":" + asset.bytes.Length + ":" + (asset.ToString() == asset.text) + ":" + asset.text;
        }

        public static string TextOfDestroyedAsset(TextAsset asset)
        {
            return Raises(() => { string t = asset.text; }) + "|" + Raises(() => { byte[] b = asset.bytes; });
        }

        public static string LoadAllNames(string folder)
        {
            List<string> names = new List<string>();
            foreach (TextAsset asset in Resources.LoadAll<TextAsset>(folder))
                names.Add(asset.name);
            return String.Join(",", names.ToArray());
        }

        public static string LoadName(string path)
        {
            TextAsset asset = Resources.Load<TextAsset>(path);
            return asset != null ? asset.name : "null";
        }

        // "two" is a game object with a FirstScript and then a SecondScript.
        public static GameObject MakeTwoScripts()
        {
            GameObject go = new GameObject("two");
            go.AddComponent<FirstScript>();
            go.AddComponent<SecondScript>();
            return go;
        }

        public static string LoadScriptComponents()
        {
            SecondScript second = Resources.Load<SecondScript>("two");
            OrvixEngine.Object untyped = Resources.Load("two", typeof(SecondScript));
            FirstScript first = Resources.Load<FirstScript>("two");
            return (second != null ? "found" : "null") + "," + (untyped is SecondScript ? "found" : "null") + "," +
                   (first != null ? "found" : "null") + "," + Resources.LoadAll<SecondScript>("two").Length + "," +
                   Resources.LoadAll<Camera>("two").Length;
        }

        public static string ResourceFailures()
        {
            return Raises(() => Resources.Load("a", null)) + "|" + Raises(() => Resources.LoadAll("a", null)) + "|" +
                   Raises(() => Resources.GetBuiltinResource(typeof(TextAsset), "")) + "|" +
                   (Resources.LoadAll<TextAsset>("nowhere").Length) + "|" + (Resources.LoadAll<TextAsset>("").GetType().Name);
        }

        public static string RequestAsset(string path)
        {
            ResourceRequest request = Resources.LoadAsync<TextAsset>(path);
            Object asset = request.asset;
            return asset != null ? asset.name : "null";
        }

        // --- Profiler, undo, reproduction, crash reports ------------------------------------------
        public static string InertServices(ScriptableObject asset)
        {
            Profiler.enabled = true;
            Profiler.logFile = "x";
            Profiler.BeginSample("unbalanced");
            Profiler.EndSample();
            Profiler.EndSample();
            asset.SetDirty();
            RuntimeUndo.RecordObject(asset, "r");
            return Profiler.enabled + "," + Profiler.supported + "," + (Profiler.logFile == null) + "," +
                   (Profiler.GetTotalAllocatedMemory() > 0) + "," +
                   (Profiler.GetTotalReservedMemory() >= Profiler.GetTotalAllocatedMemory()) + "," + Profiler.GetMonoHeapSize() + "|" +
                   Raises(() => OrvixEngineInternal.Reproduction.CaptureScreenshot());
        }

        public static string DirtyDestroyedAsset(ScriptableObject asset)
        {
            return Raises(() => asset.SetDirty());
        }

        public static string CrashReports()
        {
            List<string> parts = new List<string>();
            foreach (CrashReport report in CrashReport.reports)
                parts.Add((report.time - new DateTime(1970, 1, 1)).TotalSeconds + "=" + report.text);
            CrashReport last = CrashReport.lastReport;
            parts.Add("last:" + last.text);
            last.Remove();
            parts.Add("after:" + CrashReport.reports.Length + ":" + CrashReport.lastReport.text);
            return String.Join("|", parts.ToArray());
        }

        public static bool RemoveById(string id)
        {
            return (bool)typeof(CrashReport).GetMethod("RemoveReport", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
                .Invoke(null, new object[] { id });
        }

        // The outputs start as 5 and "before": a refused or unreadable report leaves them so.
        public static string ReportDataOutputs(string id)
        {
            object[] args = { id, 5.0, "before" };
            typeof(CrashReport).GetMethod("GetReportData", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
                .Invoke(null, args);
            return args[1] + "," + args[2];
        }

        public static string NoCrashReports()
        {
            return CrashReport.reports.Length + "," + (CrashReport.lastReport == null);
        }

        public static string ManagedNullReference()
        {
            int[] none = null;
            try
            {
                return none.Length.ToString();
            }
            catch (NullReferenceException)
            {
                return "caught";
            }
        }

        public static void CommitSuicide(int mode)
        {
            typeof(Application).GetMethod("CommitSuicide", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
                .Invoke(null, new object[] { mode });
        }

        // --- Asset bundles ----------------------------------------------------------------------
        public static string BundleLoads(AssetBundle bundle)
        {
            TextAsset icon = bundle.LoadAsset<TextAsset>("icon");
            TextAsset[] all = bundle.LoadAllAssets<TextAsset>();
            AssetBundleRequest everything = bundle.LoadAllAssetsAsync<TextAsset>();
            AssetBundleRequest one = bundle.LoadAssetAsync<TextAsset>("notes");
            return bundle.Contains("Icon") + "," + bundle.Contains("ICON") + "," + bundle.Contains("missing") + "|" +
                   icon.name + "|" + all.Length + ":" + all.GetType().Name + "|" + everything.allAssets.Length + ":" +
                   Raises(() => { Object a = everything.asset; }) + "|" + one.asset.name + "|" +
                   (bundle.LoadAsset("missing") == null) + ":" + bundle.LoadAllAssets(typeof(Texture2D)).Length + "|" +
                   String.Join(",", bundle.GetAllAssetNames()) + "|" + (bundle.mainAsset == null);
        }

        // "pair" holds a FirstEntry and then a SecondEntry.
        public static string BundleScriptLoads(AssetBundle bundle)
        {
            Func<Object, string> name = o => o == null ? "null" : o.GetType().Name;
            return name(bundle.LoadAsset<SecondEntry>("pair")) + "," + name(bundle.LoadAsset<FirstEntry>("pair")) + "," +
                   name(bundle.LoadAsset("pair", typeof(IBundleEntry))) + "," +
                   name(bundle.LoadAsset<ScriptableObject>("pair")) + "|" +
                   bundle.LoadAssetWithSubAssets<SecondEntry>("pair").Length + "," +
                   bundle.LoadAllAssets(typeof(IBundleEntry)).Length + "," + bundle.LoadAllAssets<ScriptableObject>().Length +
                   "," + bundle.LoadAllAssets(typeof(string)).Length + "|" +
                   name(bundle.LoadAssetAsync<SecondEntry>("pair").asset);
        }

        public static string BundleChecks(AssetBundle bundle)
        {
            return Raises(() => bundle.LoadAsset("")) + "|" + Raises(() => bundle.LoadAsset(null)) + "|" +
                   Raises(() => bundle.LoadAsset("icon", null)) + "|" + Raises(() => bundle.LoadAllAssets(null)) + "|" +
                   (bundle.Load("icon", typeof(TextAsset)) == null) + "," + (bundle.LoadAsync("icon", typeof(TextAsset)) == null) + "," +
                   (bundle.LoadAll(typeof(TextAsset)) == null) + "," + (bundle.Load<TextAsset>("icon") == null) + "," +
                   (bundle.LoadAll() == null) + "|" + (AssetBundle.CreateFromMemory(null) == null) + "," +
                   (AssetBundle.CreateFromMemoryImmediate(null) == null) + "," + (AssetBundle.CreateFromFile("/nonexistent/bundle") == null);
        }

        public static string GoneBundle(AssetBundle bundle)
        {
            return Raises(() => bundle.Contains("icon")) + "|" + Raises(() => bundle.GetAllAssetNames());
        }

        static List<object> s_RecordOwners = new List<object>();

        // Objects that own native records, kept until the runtime ends.
        public static string KeepRecordOwners()
        {
            var style = new GUIStyle();
            s_RecordOwners.Add(style);
            s_RecordOwners.Add(new GUIStyle(style));
            s_RecordOwners.Add(new RectOffset());
            s_RecordOwners.Add(new Gradient());
            s_RecordOwners.Add(new AnimationCurve());
            s_RecordOwners.Add(new TextGenerator());
            s_RecordOwners.Add(TouchScreenKeyboard.Open("kept"));
            return s_RecordOwners.Count.ToString();
        }

        public static AsyncOperation LoadFirstLevelAsync()
        {
            return Application.LoadLevelAsync(0);
        }

        public static string OperationState(AsyncOperation op)
        {
            return op.isDone + "," + op.progress + "," + Application.loadedLevel + "," + Application.levelCount + "," +
                   Application.CanStreamedLevelBeLoaded(0) + "," + Application.CanStreamedLevelBeLoaded(Application.levelCount) + "," +
                   Application.GetStreamProgressForLevel(0);
        }

        static List<string> s_ThreadedLogged = new List<string>();

        static void RecordThreaded(string message, string stackTrace, LogType type)
        {
            lock (s_ThreadedLogged)
                s_ThreadedLogged.Add((int)type + ":" + message);
        }

        public static void ListenOnAnyThread()
        {
            Application.onLogMessage += RecordLog;
            Application.onLogMessageThreaded += RecordThreaded;
            s_Logged.Clear();
        }

        public static string HeardOnEachThread()
        {
            lock (s_ThreadedLogged)
                return String.Join("|", s_Logged.ToArray()) + "/" + String.Join("|", s_ThreadedLogged.ToArray());
        }

        public static void ListenOnMainThreadOnly()
        {
            Application.onLogMessage += RecordLog;
            s_Logged.Clear();
        }
    }
}
