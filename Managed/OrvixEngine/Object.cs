using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The native object keeps the low six bits.
    [Flags]
    public enum HideFlags
    {
        None = 0,
        HideInHierarchy = 1,
        HideInInspector = 2,
        DontSaveInEditor = 4,
        NotEditable = 8,
        DontSaveInBuild = 16,
        DontUnloadUnusedAsset = 32,
        DontSave = 52,
        HideAndDontSave = 61
    }

    // The managed wrapper of every engine object. The engine writes both
    // fields: when it binds the wrapper to its native object, and when the
    // native object dies (both become 0). A wrapper whose native object is gone
    // compares equal to null. The native side reads the fields by the offsets
    // the runtime gives, so their order is fixed.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        int m_InstanceID;
        IntPtr m_CachedPtr;

        const string kInstantiateNullMessage = "The Object you want to instantiate is null.";

        public Object()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object Internal_CloneSingle(Object data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern Object INTERNAL_CALL_Internal_InstantiateSingle(Object data, ref Vector3 pos, ref Quaternion rot);

        static Object Internal_InstantiateSingle(Object data, Vector3 pos, Quaternion rot)
        {
            return INTERNAL_CALL_Internal_InstantiateSingle(data, ref pos, ref rot);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);

        public static void Destroy(Object obj)
        {
            Destroy(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);

        public static void DestroyImmediate(Object obj)
        {
            DestroyImmediate(obj, false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindSceneObjectsOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeIncludingAssets(Type type);

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public extern HideFlags hideFlags
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyObject(Object obj, float t);

        public static void DestroyObject(Object obj)
        {
            DestroyObject(obj, 0.0f);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool DoesObjectWithInstanceIDExist(int instanceID);

        // Anything that is not an engine object counts as null.
        public override bool Equals(object other)
        {
            return CompareObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        // Reads only the two fields: the operators are used on every null test
        // of every script and must not cross into native code.
        static bool CompareObjects(Object a, Object b)
        {
            bool aIsNull = (object)a == null;
            bool bIsNull = (object)b == null;
            if (aIsNull && bIsNull)
                return true;
            if (bIsNull)
                return !HasNativeObject(a);
            if (aIsNull)
                return !HasNativeObject(b);
            return a.m_InstanceID == b.m_InstanceID;
        }

        static bool HasNativeObject(Object o)
        {
            return o.m_CachedPtr != IntPtr.Zero;
        }

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        internal IntPtr GetCachedPointer()
        {
            return m_CachedPtr;
        }

        // A set reference to a destroyed object passes the check: the native
        // body then raises the null-reference exception.
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            CheckNullArgument(original, kInstantiateNullMessage);
            return Internal_InstantiateSingle(original, position, rotation);
        }

        public static Object Instantiate(Object original)
        {
            CheckNullArgument(original, kInstantiateNullMessage);
            return Internal_CloneSingle(original);
        }

        public static T Instantiate<T>(T original) where T : Object
        {
            CheckNullArgument(original, kInstantiateNullMessage);
            return (T)Internal_CloneSingle(original);
        }

        static void CheckNullArgument(object arg, string message)
        {
            if (arg == null)
                throw new ArgumentException(message);
        }

        public static T[] FindObjectsOfType<T>() where T : Object
        {
            return ConvertObjects<T>(FindObjectsOfType(typeof(T)));
        }

        public static Object FindObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            return objects != null && objects.Length > 0 ? objects[0] : null;
        }

        public static T FindObjectOfType<T>() where T : Object
        {
            return (T)FindObjectOfType(typeof(T));
        }

        // A new T array, element by element with a checked cast; null stays null.
        internal static T[] ConvertObjects<T>(Object[] objects) where T : Object
        {
            if (objects == null)
                return null;
            T[] result = new T[objects.Length];
            for (int i = 0; i < objects.Length; ++i)
                result[i] = (T)objects[i];
            return result;
        }

        public static implicit operator bool(Object exists)
        {
            return !CompareObjects(exists, null);
        }

        public static bool operator ==(Object x, Object y)
        {
            return CompareObjects(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return !CompareObjects(x, y);
        }
    }
}
