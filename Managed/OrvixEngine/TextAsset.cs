using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A text or binary asset.
    public class TextAsset : Object
    {
        // The content as UTF-8 up to the first zero byte.
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        // Every byte of the content, zero bytes included.
        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
