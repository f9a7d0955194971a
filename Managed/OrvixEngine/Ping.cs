using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A round trip to an address, measured by the network manager in the
    // background; poll isDone. The native record is shared with the manager.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Ping
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Ping(string address);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void DestroyPing();

        ~Ping()
        {
            DestroyPing();
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int time
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string ip
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
