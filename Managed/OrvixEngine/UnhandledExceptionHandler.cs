using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Logs exceptions nothing caught, the whole inner chain, then hands over
    // to the native side. The engine installs it after loading its assembly.
    public sealed class UnhandledExceptionHandler
    {
        const string kTitle = "Unhandled Exception: ";
        const string kInnerTitle = "Inner Exception: ";

        static void RegisterUECatcher()
        {
            AppDomain.CurrentDomain.UnhandledException += HandleUnhandledException;
        }

        static void HandleUnhandledException(object sender, UnhandledExceptionEventArgs args)
        {
            Exception e = args.ExceptionObject as Exception;
            if (e != null)
                PrintException(kTitle, e);
            NativeUnhandledExceptionHandler();
        }

        static void PrintException(string title, Exception e)
        {
            Debug.LogError(title + e.ToString());
            if (e.InnerException != null)
                PrintException(kInnerTitle, e.InnerException);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void NativeUnhandledExceptionHandler();
    }
}
