using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // A 128-bit content hash, laid out as the engine's 16 bytes; its text
    // form is 32 lower-case hex digits, the bytes in memory order.
    [StructLayout(LayoutKind.Sequential)]
    public struct Hash128
    {
        uint word0;
        uint word1;
        uint word2;
        uint word3;

        public Hash128(uint word0, uint word1, uint word2, uint word3)
        {
            this.word0 = word0;
            this.word1 = word1;
            this.word2 = word2;
            this.word3 = word3;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        // Reads min(16, length / 2) bytes, two hex digits each; other characters count as 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Hash128 Parse(string hashString);
    }
}
