using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace OrvixEngine
{
    // Turns managed stack traces into the log's text: one line per frame,
    // "Namespace.Type:Method (ParamTypes) (at file:line)", with the project
    // folder cut off file paths. The native engine calls these by name.
    public class StackTraceUtility
    {
        static string projectFolder = "";

        const string kLineBreak = "\n";
        const string kNamespaceSeparator = ".";
        const string kMemberSeparator = ":";
        const string kParameterOpener = " (";
        const string kParameterSeparator = ", ";
        const string kCloser = ")";
        const string kLocationMarker = " (at ";
        const string kMessageSeparator = ": ";
        const string kRethrowPrefix = "Rethrow as ";
        const string kExceptionTextSeparator = "\n";
        const string kNullExceptionMessage = "ExtractStringFromExceptionInternal called with null exception";
        const string kNotAnExceptionMessage = "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception";

        static readonly string[] kSystemPrefixes =
        {
            "System.", "Mono.", "mscorlib.", "Microsoft.", "(wrapper ", "OrvixEngineInternal."
        };

        // Frames of this class name no file: they are the log's own plumbing.
        const string kExcludedTypeName = "StackTraceUtility";
        const string kExcludedTypeNamespace = "OrvixEngine";

        // The markers of PostprocessStacktrace, in the order its rules use them.
        const string kMarkerSkipLine = "(Filename: ";                       // 1
        const string kMarkerStopWhenStripping = "OrvixEngine.Debug:Internal_Log"; // 2
        const string kMarkerSystemCut = " (at ";                            // 3
        const string kMarkerWrapperRuntimeInvoke = "(wrapper runtime-invoke)"; // 4
        const string kMarkerWrapperManagedToNative = "(wrapper managed-to-native)"; // 5
        const string kMarkerWrapperDelegateInvoke = "(wrapper delegate-invoke)"; // 6
        const string kMarkerStrippedStart = "OrvixEngine.Debug:";            // 7
        const string kMarkerEnd = ")";                                      // 8
        const string kMarkerAt = "at ";                                     // 9 (3 characters)
        const string kMarkerILOffset = " [0x";                              // 10
        const string kMarkerRemoved = "<filename unknown>";                 // 11
        const string kMarkerIn = "] in ";                                   // 12 (5 characters)

        public static void SetProjectFolder(string folder)
        {
            projectFolder = folder;
        }

        public static string ExtractStackTrace()
        {
            return FormatStackTrace(new StackTrace(1, true));
        }

        static bool IsSystemStacktraceType(object name)
        {
            return HasSystemPrefix(name);
        }

        static bool HasSystemPrefix(object name)
        {
            string text = (string)name;
            foreach (string prefix in kSystemPrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        public static string ExtractStringFromException(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kExceptionTextSeparator + stackTrace;
        }

        // The trace text of each exception is its own formatted trace, so
        // that every frame carries its location suffix.
        static string TraceTextOf(Exception e)
        {
            return FormatStackTrace(new StackTrace(e, true));
        }

        internal static void ExtractStringFromExceptionInternal(object exceptiono, out string message, out string stackTrace)
        {
            if (exceptiono == null)
                throw new ArgumentException(kNullExceptionMessage);
            Exception exception = exceptiono as Exception;
            if (exception == null)
                throw new ArgumentException(kNotAnExceptionMessage);

            string ownTrace = TraceTextOf(exception);
            StringBuilder builder = new StringBuilder(ownTrace.Length > 0 ? ownTrace.Length * 2 : 512);
            message = "";
            string trace = "";
            for (Exception e = exception; e != null; e = e.InnerException)
            {
                string eTrace = TraceTextOf(e);
                trace = trace.Length == 0 ? eTrace : eTrace + kLineBreak + trace;
                string text = e.GetType().Name;
                if (e.Message != null && e.Message.Trim().Length != 0)
                    text = text + kMessageSeparator + e.Message;
                message = text;
                if (e.InnerException != null)
                    trace = kRethrowPrefix + text + kLineBreak + trace;
            }
            builder.Append(trace + kLineBreak);
            builder.Append(FormatStackTrace(new StackTrace(1, true)));
            stackTrace = builder.ToString();
        }

        internal static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return String.Empty;
            string[] lines = oldString.Split('\n');
            StringBuilder builder = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            for (int i = 0; i < lines.Length; i++)
            {
                string s = lines[i];
                if (s.Length == 0 || s[0] == '\n' || s.StartsWith(kMarkerSkipLine, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && s.StartsWith(kMarkerStopWhenStripping, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i < lines.Length - 1 && HasSystemPrefix(s))
                {
                    if (HasSystemPrefix(lines[i + 1]))
                        continue;
                    int cut = s.IndexOf(kMarkerSystemCut, StringComparison.Ordinal);
                    if (cut != -1)
                        s = s.Substring(0, cut);
                }
                if (s.IndexOf(kMarkerWrapperRuntimeInvoke, StringComparison.Ordinal) != -1
                    || s.IndexOf(kMarkerWrapperManagedToNative, StringComparison.Ordinal) != -1
                    || s.IndexOf(kMarkerWrapperDelegateInvoke, StringComparison.Ordinal) != -1)
                    continue;
                if (stripEngineInternalInformation && s.StartsWith(kMarkerStrippedStart, StringComparison.Ordinal)
                    && s.EndsWith(kMarkerEnd, StringComparison.Ordinal))
                    continue;
                if (s.StartsWith(kMarkerAt, StringComparison.Ordinal))
                    s = s.Remove(0, 3);
                int offset = s.IndexOf(kMarkerILOffset, StringComparison.Ordinal);
                if (offset != -1)
                {
                    int end = s.IndexOf(kMarkerEnd, offset, StringComparison.Ordinal);
                    if (end != -1)
                        s = s.Remove(offset, end - offset + 1);
                }
                s = s.Replace(kMarkerRemoved, "");
                if (projectFolder.Length != 0)
                    s = s.Replace(projectFolder, "");
                s = s.Replace('\\', '/');
                int inAt = s.LastIndexOf(kMarkerIn, StringComparison.Ordinal);
                if (inAt != -1)
                {
                    s = s.Remove(inAt, 5);
                    s = s.Insert(inAt, kLocationMarker);
                    s = s.Insert(s.Length, kCloser);
                }
                builder.Append(s + kLineBreak);
            }
            return builder.ToString();
        }

        internal static string FormatStackTrace(StackTrace stackTrace)
        {
            StringBuilder builder = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                string namespaze = type.Namespace;
                if (namespaze != null && namespaze.Length != 0)
                {
                    builder.Append(namespaze);
                    builder.Append(kNamespaceSeparator);
                }
                builder.Append(type.Name);
                builder.Append(kMemberSeparator);
                builder.Append(method.Name);
                builder.Append(kParameterOpener);
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        builder.Append(kParameterSeparator);
                    builder.Append(parameters[p].ParameterType.Name);
                }
                builder.Append(kCloser);

                string fileName = frame.GetFileName();
                if (fileName != null && !(type.Name == kExcludedTypeName && type.Namespace == kExcludedTypeNamespace))
                {
                    builder.Append(kLocationMarker);
                    if (projectFolder.Length != 0 && fileName.StartsWith(projectFolder, StringComparison.Ordinal))
                        fileName = fileName.Substring(projectFolder.Length);
                    builder.Append(fileName);
                    builder.Append(kMemberSeparator);
                    builder.Append(frame.GetFileLineNumber().ToString());
                    builder.Append(kCloser);
                }
                builder.Append(kLineBreak);
            }
            return builder.ToString();
        }
    }
}
