using System;

namespace OrvixEngine
{
    // A managed object that stands for a native one by its raw pointer; a
    // zero pointer compares equal to null and converts to false.
    public class NativeReference
    {
        internal IntPtr nativePointer;

        public static bool operator ==(NativeReference a, NativeReference b)
        {
            bool aNull = (object)a == null;
            bool bNull = (object)b == null;
            if (aNull && bNull)
                return true;
            if (aNull)
                return b.nativePointer == IntPtr.Zero;
            if (bNull)
                return a.nativePointer == IntPtr.Zero;
            return a.nativePointer == b.nativePointer;
        }

        public static bool operator !=(NativeReference a, NativeReference b)
        {
            return !(a == b);
        }

        public override bool Equals(object o)
        {
            return this == (o as NativeReference);
        }

        public override int GetHashCode()
        {
            return unchecked((int)nativePointer.ToInt64());
        }

        public static implicit operator bool(NativeReference exists)
        {
            return exists != null;
        }
    }
}
