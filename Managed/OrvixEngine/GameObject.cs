using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace OrvixEngine
{
    public enum PrimitiveType
    {
        Sphere = 0,
        Capsule = 1,
        Cylinder = 2,
        Cube = 3,
        Plane = 4,
        Quad = 5
    }

    // The node that carries a transform and components.
    public sealed class GameObject : Object
    {
        public GameObject(string name)
        {
            Internal_CreateGameObject(this, name);
        }

        public GameObject()
        {
            Internal_CreateGameObject(this, null);
        }

        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type t in components)
                AddComponent(t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void GetComponentFastPath(Type type, int queryKey, IntPtr oneFurtherThanResultValue);

        public unsafe T GetComponent<T>()
        {
            CastHelper<T> castHelper = new CastHelper<T>();
            GetComponentFastPath(TypeOf<T>.type, TypeOf<T>.queryKey, new IntPtr(&castHelper.onePointerFurtherThanT));
            return castHelper.t;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component GetComponentByName(string type);

        public Component GetComponent(string type)
        {
            return GetComponentByName(type);
        }

        // The first component, in pre-order, on an object active in the hierarchy.
        public Component GetComponentInChildren(Type type)
        {
            if (activeInHierarchy)
            {
                Component c = GetComponent(type);
                if (c != null)
                    return c;
            }
            Transform t = transform;
            if (t == null)
                return null;
            foreach (Transform child in t)
            {
                Component r = child.gameObject.GetComponentInChildren(type);
                if (r != null)
                    return r;
            }
            return null;
        }

        public T GetComponentInChildren<T>()
        {
            return (T)(object)GetComponentInChildren(TypeOf<T>.type);
        }

        public Component GetComponentInParent(Type type)
        {
            if (activeInHierarchy)
            {
                Component c = GetComponent(type);
                if (c != null)
                    return c;
            }
            Transform p = transform.parent;
            while (p != null)
            {
                if (p.gameObject.activeInHierarchy)
                {
                    Component c = p.gameObject.GetComponent(type);
                    if (c != null)
                        return c;
                }
                p = p.parent;
            }
            return null;
        }

        public T GetComponentInParent<T>()
        {
            return (T)(object)GetComponentInParent(TypeOf<T>.type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Array GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive,
                                           bool reverse, object resultList);

        public Component[] GetComponents(Type type)
        {
            return (Component[])GetComponentsInternal(type, false, false, true, false, null);
        }

        public T[] GetComponents<T>()
        {
            return (T[])GetComponentsInternal(TypeOf<T>.type, true, false, true, false, null);
        }

        public void GetComponents(Type type, List<Component> results)
        {
            GetComponentsInternal(type, false, false, true, false, results);
        }

        public void GetComponents<T>(List<T> results)
        {
            GetComponentsInternal(TypeOf<T>.type, false, false, true, false, results);
        }

        public Component[] GetComponentsInChildren(Type type)
        {
            return GetComponentsInChildren(type, false);
        }

        public Component[] GetComponentsInChildren(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, false, null);
        }

        public T[] GetComponentsInChildren<T>(bool includeInactive)
        {
            return (T[])GetComponentsInternal(TypeOf<T>.type, true, true, includeInactive, false, null);
        }

        public void GetComponentsInChildren<T>(bool includeInactive, List<T> results)
        {
            GetComponentsInternal(TypeOf<T>.type, true, true, includeInactive, false, results);
        }

        public T[] GetComponentsInChildren<T>()
        {
            return GetComponentsInChildren<T>(false);
        }

        public void GetComponentsInChildren<T>(List<T> results)
        {
            GetComponentsInChildren<T>(false, results);
        }

        public Component[] GetComponentsInParent(Type type)
        {
            return GetComponentsInParent(type, false);
        }

        public Component[] GetComponentsInParent(Type type, bool includeInactive)
        {
            return (Component[])GetComponentsInternal(type, false, true, includeInactive, true, null);
        }

        public T[] GetComponentsInParent<T>(bool includeInactive)
        {
            return (T[])GetComponentsInternal(TypeOf<T>.type, true, true, includeInactive, true, null);
        }

        public void GetComponentsInParent<T>(bool includeInactive, List<T> results)
        {
            GetComponentsInternal(TypeOf<T>.type, true, true, includeInactive, true, results);
        }

        public T[] GetComponentsInParent<T>()
        {
            return GetComponentsInParent<T>(false);
        }

        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern int layer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActive(bool value);

        public extern bool activeSelf
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern bool activeInHierarchy
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern bool isStatic
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        internal extern bool isStaticBatchable
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        public extern string tag
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        // Messages by method name, as on Component, starting at this game object.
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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);

        public static GameObject FindFirstWithTag(string tag)
        {
            return FindGameObjectWithTag(tag);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component AddComponentInternal(string className);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component Internal_AddComponentWithType(Type componentType);

        public Component AddComponent(Type componentType)
        {
            return Internal_AddComponentWithType(componentType);
        }

        public T AddComponent<T>() where T : Component
        {
            return AddComponent(typeof(T)) as T;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateGameObject(GameObject mono, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        public GameObject gameObject
        {
            get { return this; }
        }
    }
}
