using System;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    // A script object without a game object. Made by CreateInstance, the
    // engine binds the managed object before this constructor runs; made with
    // `new`, the constructor asks the engine for the native object (with a
    // warning).
    public class ScriptableObject : Object
    {
        public ScriptableObject()
        {
            Internal_CreateScriptableObject(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateScriptableObject(ScriptableObject self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type)
        {
            return CreateInstanceFromType(type);
        }

        public static T CreateInstance<T>() where T : ScriptableObject
        {
            return (T)CreateInstance(typeof(T));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern ScriptableObject CreateInstanceFromType(Type type);
    }
}
