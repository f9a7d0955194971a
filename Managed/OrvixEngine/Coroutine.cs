using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // The handle that starting a coroutine returns; yield it to wait for that
    // coroutine. The engine makes it without running a constructor and keeps
    // its native record in m_Ptr.
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;

        private Coroutine()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
