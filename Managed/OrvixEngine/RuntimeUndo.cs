using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // Undo recording does nothing at run time.
    public sealed class RuntimeUndo
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void SetTransformParent(Transform transform, Transform newParent, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObject(Object objectToUndo, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void RecordObjects(Object[] objectsToUndo, string name);
    }
}
