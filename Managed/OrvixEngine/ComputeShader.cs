using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Kinds of compute buffer; Append and Counter keep a hidden element counter.
    public enum ComputeBufferType
    {
        Default = 0,
        Raw = 1,
        Append = 2,
        Counter = 4,
        DrawIndirect = 256,
        GPUMemory = 512
    }

    // Compute programs of an asset: kernels by name, their parameters,
    // textures and buffers, and dispatches.
    public sealed class ComputeShader : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int FindKernel(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetFloat(string name, float val);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetInt(string name, int val);

        public void SetVector(string name, Vector4 val)
        {
            INTERNAL_CALL_SetVector(this, name, ref val);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetVector(ComputeShader self, string name, ref Vector4 val);

        public void SetFloats(string name, params float[] values)
        {
            Internal_SetFloats(name, values);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetFloats(string name, float[] values);

        public void SetInts(string name, params int[] values)
        {
            Internal_SetInts(name, values);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetInts(string name, int[] values);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(int kernelIndex, string name, Texture texture);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBuffer(int kernelIndex, string name, ComputeBuffer buffer);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Dispatch(int kernelIndex, int threadGroupsX, int threadGroupsY, int threadGroupsZ);
    }

    // A device buffer that compute kernels read and write; Release frees it.
    public sealed class ComputeBuffer : IDisposable
    {
        internal IntPtr m_Ptr;

        public ComputeBuffer(int count, int stride) : this(count, stride, ComputeBufferType.Default)
        {
        }

        public ComputeBuffer(int count, int stride, ComputeBufferType type)
        {
            m_Ptr = IntPtr.Zero;
            InitBuffer(this, count, stride, type);
        }

        ~ComputeBuffer()
        {
            Dispose(false);
        }

        public void Dispose()
        {
            Dispose(true);
            GC.SuppressFinalize(this);
        }

        private void Dispose(bool disposing)
        {
            DestroyBuffer(this);
            m_Ptr = IntPtr.Zero;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void InitBuffer(ComputeBuffer buf, int count, int stride, ComputeBufferType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void DestroyBuffer(ComputeBuffer buf);

        public void Release()
        {
            Dispose();
        }

        public extern int count
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int stride
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public void SetData(Array data)
        {
            InternalSetData(data, Marshal.SizeOf(data.GetType().GetElementType()));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalSetData(Array data, int elemSize);

        public void GetData(Array data)
        {
            InternalGetData(data, Marshal.SizeOf(data.GetType().GetElementType()));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void InternalGetData(Array data, int elemSize);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void CopyCount(ComputeBuffer src, ComputeBuffer dst, int dstOffset);
    }
}
