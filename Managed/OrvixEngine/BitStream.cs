using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The stream a network view hands to OnSerializeNetworkView: the same
    // calls write the values on the sending peer and read them back into the
    // variables on the receiving one. Valid only during that call.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        internal BitStream()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializeb(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializec(ref char value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializes(ref short value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializei(ref int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Serializef(ref float value, float maximumDelta);

        void Serializeq(ref Quaternion value, float maximumDelta)
        {
            INTERNAL_CALL_Serializeq(this, ref value, maximumDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maximumDelta);

        void Serializev(ref Vector3 value, float maximumDelta)
        {
            INTERNAL_CALL_Serializev(this, ref value, maximumDelta);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maximumDelta);

        void Serializen(ref NetworkViewID value)
        {
            INTERNAL_CALL_Serializen(this, ref value);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID value);

        public void Serialize(ref bool value)
        {
            int carried = value ? 1 : 0;
            Serializeb(ref carried);
            value = carried != 0;
        }

        public void Serialize(ref char value)
        {
            Serializec(ref value);
        }

        public void Serialize(ref short value)
        {
            Serializes(ref value);
        }

        public void Serialize(ref int value)
        {
            Serializei(ref value);
        }

        public void Serialize(ref float value)
        {
            Serialize(ref value, 0.00001f);
        }

        public void Serialize(ref float value, float maxDelta)
        {
            Serializef(ref value, maxDelta);
        }

        public void Serialize(ref Quaternion value)
        {
            Serialize(ref value, 0.00001f);
        }

        public void Serialize(ref Quaternion value, float maxDelta)
        {
            Serializeq(ref value, maxDelta);
        }

        public void Serialize(ref Vector3 value)
        {
            Serialize(ref value, 0.00001f);
        }

        public void Serialize(ref Vector3 value, float maxDelta)
        {
            Serializev(ref value, maxDelta);
        }

        public void Serialize(ref NetworkPlayer value)
        {
            int index = value.index;
            Serializei(ref index);
            value.index = index;
        }

        public void Serialize(ref NetworkViewID viewID)
        {
            Serializen(ref viewID);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Serialize(ref string value);

        public extern bool isReading
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool isWriting
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }
    }
}
