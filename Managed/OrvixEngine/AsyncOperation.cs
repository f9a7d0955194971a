using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The handle of a native asynchronous operation (level loads, resource
    // loads, unloads, authorization requests). The engine makes handles
    // without running the constructor and stores the operation; the handle
    // holds one reference, which its finalizer gives back.
    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_NativeOperation;

        public AsyncOperation()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // A negative priority is reported and stored as 0.
        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
