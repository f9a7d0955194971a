using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // The base of everything that lives on a game object. The lookups here
    // forward to the component's game object.
    public class Component : Object
    {
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public Component GetComponent(Type type)
        {
            return gameObject.GetComponent(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, int queryKey, IntPtr oneFurtherThanResultValue);

        // The native side writes the found component (or null) into the slot
        // just before the address it is given; the lookup was by type, so no
        // cast is needed.
        public unsafe T GetComponent<T>()
        {
            CastHelper<T> castHelper = new CastHelper<T>();
            GetComponentFastPath(TypeOf<T>.type, TypeOf<T>.queryKey, new IntPtr(&castHelper.onePointerFurtherThanT));
            return castHelper.t;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetComponentQueryKey(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(string type);

        public Component GetComponentInChildren(Type t)
        {
            return gameObject.GetComponentInChildren(t);
        }

        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(TypeOf<T>.type);
        }

        public Component[] GetComponentsInChildren(Type t)
        {
            return GetComponentsInChildren(t, false);
        }

        public Component[] GetComponentsInChildren(Type t, bool includeInactive)
        {
            return gameObject.GetComponentsInChildren(t, includeInactive);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive)
        {
            return gameObject.GetComponentsInChildren<T>(includeInactive);
        }

        public void GetComponentsInChildren<T>(bool includeInactive, List<T> result)
        {
            gameObject.GetComponentsInChildren<T>(includeInactive, result);
        }

        public T[] GetComponentsInChildren<T>()
        {
            return GetComponentsInChildren<T>(false);
        }

        public void GetComponentsInChildren<T>(List<T> results)
        {
            GetComponentsInChildren<T>(false, results);
        }

        public Component GetComponentInParent(Type t)
        {
            return gameObject.GetComponentInParent(t);
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(TypeOf<T>.type);
        }

        public Component[] GetComponentsInParent(Type t)
        {
            return GetComponentsInParent(t, false);
        }

        public Component[] GetComponentsInParent(Type t, bool includeInactive)
        {
            return gameObject.GetComponentsInParent(t, includeInactive);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive)
        {
            return gameObject.GetComponentsInParent<T>(includeInactive);
        }

        public void GetComponentsInParent<T>(bool includeInactive, List<T> results)
        {
            gameObject.GetComponentsInParent<T>(includeInactive, results);
        }

        public T[] GetComponentsInParent<T>()
        {
            return GetComponentsInParent<T>(false);
        }

        public Component[] GetComponents(Type type)
        {
            return gameObject.GetComponents(type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetComponentsForListInternal(Type searchType, object resultList);

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsForListInternal(type, results);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void GetEnabledComponentsForListInternal(Type searchType, object resultList);

        // GetComponents less the behaviours that are disabled or not active
        // and enabled, in one engine call: the layout rebuild asks this of
        // every rect it walks.
        internal void GetEnabledComponents(Type type, List<Component> results)
        {
            GetEnabledComponentsForListInternal(type, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsForListInternal(TypeOf<T>.type, results);
        }

        public T[] GetComponents<T>()
        {
            return gameObject.GetComponents<T>();
        }

        public string tag
        {
            get { return gameObject.tag; }
            set { gameObject.tag = value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        // Messages by method name: every script component of the game object
        // (then its ancestors, or its descendants) that has the method gets it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        public void SendMessageUpwards(string methodName, object value) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        public void SendMessage(string methodName, object value) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, SendMessageOptions options) { SendMessage(methodName, null, options); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);
        public void BroadcastMessage(string methodName, object parameter) { BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }
    }

    // typeof(T) inside shared generic code asks the runtime for the type
    // object on every call; the per-frame look-ups read it from here, with
    // the engine's query word for it (0 for script types), which spares the
    // native side its type-to-class conversion on every call.
    static class TypeOf<T>
    {
        internal static readonly Type type = typeof(T);
        internal static readonly int queryKey = Component.GetComponentQueryKey(type);
    }

    // The result record of the fast component lookup: two pointer-sized
    // slots, the reference and the address just past it.
    [StructLayout(LayoutKind.Sequential)]
    struct CastHelper<T>
    {
        public T t;
        public IntPtr onePointerFurtherThanT;
    }
}
