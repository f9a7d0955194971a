using System;
using System.Collections.Generic;
using System.Reflection;

namespace OrvixEngine.Events
{
    public enum PersistentCallMode
    {
        EventArguments = 0,
        NoArgument = 1,
        ObjectArgument = 2,
        IntArgument = 3,
        FloatArgument = 4,
        StringArgument = 5,
        BoolArgument = 6
    }

    public enum PersistentCallState
    {
        Off = 0,
        On = 1,
        RuntimeOn = 2
    }

    [Serializable]
    public class PersistentCallArguments
    {
        [SerializeField] Object objectArgument;
        [SerializeField] string objectArgumentTypeName;
        [SerializeField] int intArgument;
        [SerializeField] float floatArgument;
        [SerializeField] string stringArgument;
        [SerializeField] bool boolArgument;

        public Object ObjectArgument
        {
            get { return objectArgument; }
            set
            {
                objectArgument = value;
                objectArgumentTypeName = value != null ? value.GetType().AssemblyQualifiedName : string.Empty;
            }
        }

        public string ObjectArgumentTypeName { get { return objectArgumentTypeName; } }
        public int IntArgument { get { return intArgument; } set { intArgument = value; } }
        public float FloatArgument { get { return floatArgument; } set { floatArgument = value; } }
        public string StringArgument { get { return stringArgument; } set { stringArgument = value; } }
        public bool BoolArgument { get { return boolArgument; } set { boolArgument = value; } }

        // The stored argument type, when it names an engine object class of
        // the engine or of a script assembly; else the engine object base.
        // Data never picks an arbitrary type of the class library.
        internal Type ResolveObjectArgumentType()
        {
            if (String.IsNullOrEmpty(objectArgumentTypeName))
                return typeof(Object);
            Type type = Type.GetType(objectArgumentTypeName, false);
            if (type == null || !typeof(Object).IsAssignableFrom(type) || !PersistentCall.IsScriptableAssembly(type.Assembly))
                return typeof(Object);
            return type;
        }
    }

    [Serializable]
    public class PersistentCall
    {
        [SerializeField] Object target;
        [SerializeField] string methodName;
        [SerializeField] PersistentCallMode mode;
        [SerializeField] PersistentCallArguments arguments = new PersistentCallArguments();
        [SerializeField] PersistentCallState callState = PersistentCallState.RuntimeOn;

        public Object Target { get { return target; } }
        public string MethodName { get { return methodName; } }
        public PersistentCallArguments Arguments { get { return arguments; } }
        public PersistentCallMode Mode { get { return mode; } set { mode = value; } }
        public PersistentCallState CallState { get { return callState; } set { callState = value; } }

        public bool IsValid()
        {
            return target != null && !String.IsNullOrEmpty(methodName);
        }

        public BaseInvokableCall CreateRuntimeCall(OrvixEventBase theEvent)
        {
            if (callState == PersistentCallState.Off || theEvent == null)
                return null;
            MethodInfo method = theEvent.ResolveMethod(this);
            if (method == null)
                return null;
            switch (mode)
            {
                case PersistentCallMode.EventArguments:
                    return theEvent.CreateCall(Target, method);
                case PersistentCallMode.NoArgument:
                    return new ActionCall(target, method);
                case PersistentCallMode.ObjectArgument:
                    return CreateObjectArgumentCall(target, method, arguments);
                case PersistentCallMode.IntArgument:
                    return new FixedArgumentCall<int>(target, method, arguments.IntArgument);
                case PersistentCallMode.FloatArgument:
                    return new FixedArgumentCall<float>(target, method, arguments.FloatArgument);
                case PersistentCallMode.StringArgument:
                    return new FixedArgumentCall<string>(target, method, arguments.StringArgument);
                case PersistentCallMode.BoolArgument:
                    return new FixedArgumentCall<bool>(target, method, arguments.BoolArgument);
                default:
                    return null;
            }
        }

        public static BaseInvokableCall CreateObjectArgumentCall(Object target, MethodInfo method, PersistentCallArguments arguments)
        {
            Type argumentType = arguments.ResolveObjectArgumentType();
            Type callType = typeof(FixedArgumentCall<>).MakeGenericType(argumentType);
            ConstructorInfo constructor = callType.GetConstructor(new Type[] { typeof(Object), typeof(MethodInfo), argumentType });
            Object value = arguments.ObjectArgument;
            if (value != null && !argumentType.IsAssignableFrom(value.GetType()))
                value = null;
            return constructor.Invoke(new object[] { target, method, value }) as BaseInvokableCall;
        }

        public void Register(Object target, string methodName)
        {
            this.target = target;
            this.methodName = methodName;
        }

        public void Unregister()
        {
            methodName = string.Empty;
            target = null;
        }

        // Stored calls may name only classes of the engine and of the
        // assemblies built on it (UI library, game scripts).
        internal static bool IsScriptableAssembly(Assembly assembly)
        {
            Assembly engine = typeof(Object).Assembly;
            if (assembly == engine)
                return true;
            string engineName = engine.GetName().Name;
            foreach (AssemblyName reference in assembly.GetReferencedAssemblies())
            {
                if (reference.Name == engineName)
                    return true;
            }
            return false;
        }
    }

    [Serializable]
    public class PersistentCallList
    {
        [SerializeField] List<PersistentCall> calls = new List<PersistentCall>();

        public int Count { get { return calls.Count; } }

        public List<PersistentCall> Calls { get { return calls; } }

        public PersistentCall GetCall(int index)
        {
            return calls[index];
        }

        public void AddCall()
        {
            calls.Add(new PersistentCall());
        }

        public void AddCall(PersistentCall call)
        {
            calls.Add(call);
        }

        public void RemoveCall(int index)
        {
            calls.RemoveAt(index);
        }

        public void Clear()
        {
            calls.Clear();
        }

        public void RegisterEventCall(int index, Object targetObj, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.EventArguments);
        }

        public void RegisterNoArgumentCall(int index, Object targetObj, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.NoArgument);
        }

        public void RegisterObjectCall(int index, Object targetObj, Object argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.ObjectArgument).Arguments.ObjectArgument = argument;
        }

        public void RegisterIntCall(int index, Object targetObj, int argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.IntArgument).Arguments.IntArgument = argument;
        }

        public void RegisterFloatCall(int index, Object targetObj, float argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.FloatArgument).Arguments.FloatArgument = argument;
        }

        public void RegisterStringCall(int index, Object targetObj, string argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.StringArgument).Arguments.StringArgument = argument;
        }

        public void RegisterBoolCall(int index, Object targetObj, bool argument, string methodName)
        {
            Register(index, targetObj, methodName, PersistentCallMode.BoolArgument).Arguments.BoolArgument = argument;
        }

        public void UnregisterCall(int index)
        {
            calls[index].Unregister();
        }

        public void RemoveCalls(Object target, string methodName)
        {
            List<PersistentCall> matching = new List<PersistentCall>();
            foreach (PersistentCall call in calls)
            {
                if (call.Target == target && call.MethodName == methodName)
                    matching.Add(call);
            }
            calls.RemoveAll(matching.Contains);
        }

        public void BuildRuntimeCalls(EventCallList callList, OrvixEventBase owner)
        {
            foreach (PersistentCall call in calls)
            {
                if (!call.IsValid())
                    continue;
                BaseInvokableCall built = call.CreateRuntimeCall(owner);
                if (built != null)
                    callList.AddPersistentCall(built);
            }
        }

        PersistentCall Register(int index, Object targetObj, string methodName, PersistentCallMode mode)
        {
            PersistentCall call = calls[index];
            call.Register(targetObj, methodName);
            call.Mode = mode;
            return call;
        }
    }

    // The built calls of one event: persistent ones from stored data, runtime
    // ones added by code, and the calls of the invocations in progress.
    public class EventCallList
    {
        readonly List<BaseInvokableCall> persistentCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> runtimeCalls = new List<BaseInvokableCall>();
        readonly List<BaseInvokableCall> executingCalls = new List<BaseInvokableCall>();

        public int Count { get { return persistentCalls.Count + runtimeCalls.Count; } }

        public void AddPersistentCall(BaseInvokableCall call)
        {
            persistentCalls.Add(call);
        }

        public void AddRuntimeCall(BaseInvokableCall call)
        {
            runtimeCalls.Add(call);
        }

        public void RemoveRuntimeCalls(object targetObj, MethodInfo method)
        {
            List<BaseInvokableCall> matching = new List<BaseInvokableCall>();
            foreach (BaseInvokableCall call in runtimeCalls)
            {
                if (call.Find(targetObj, method))
                    matching.Add(call);
            }
            runtimeCalls.RemoveAll(matching.Contains);
        }

        public void ClearRuntimeCalls()
        {
            runtimeCalls.Clear();
        }

        public void ClearPersistentCalls()
        {
            persistentCalls.Clear();
        }

        // Each invocation runs its own range of the executing list, so a
        // listener that invokes the same event again neither reruns the outer
        // calls nor cuts them short.
        public void Invoke(object[] parameters)
        {
            int start = executingCalls.Count;
            executingCalls.AddRange(persistentCalls);
            executingCalls.AddRange(runtimeCalls);
            int end = executingCalls.Count;
            try
            {
                for (int i = start; i < end; i++)
                    executingCalls[i].Invoke(parameters);
            }
            finally
            {
                executingCalls.RemoveRange(start, executingCalls.Count - start);
            }
        }
    }

    [Serializable]
    public abstract class OrvixEventBase : ISerializationCallbackReceiver
    {
        EventCallList callList;
        [SerializeField] PersistentCallList persistentCallList;
        // Stored with the event for the data's sake; nothing reads it at run time.
#pragma warning disable 414
        [SerializeField] string typeName;
#pragma warning restore 414
        bool persistentCallsDirty = true;
        int m_InvokeDepth;

        protected OrvixEventBase()
        {
            persistentCallsDirty = true;
            callList = new EventCallList();
            persistentCallList = new PersistentCallList();
            typeName = GetType().AssemblyQualifiedName;
        }

        void ISerializationCallbackReceiver.OnBeforeSerialize()
        {
        }

        void ISerializationCallbackReceiver.OnAfterDeserialize()
        {
            MarkPersistentCallsDirty();
            typeName = GetType().AssemblyQualifiedName;
        }

        protected abstract MethodInfo ResolveEventMethod(string name, object targetObj);

        protected internal abstract BaseInvokableCall CreateCall(object target, MethodInfo method);

        public MethodInfo ResolveMethod(PersistentCall call)
        {
            Type argumentType = call.Arguments.ResolveObjectArgumentType();
            return ResolveMethod(call.MethodName, call.Target, call.Mode, argumentType);
        }

        public MethodInfo ResolveMethod(string name, object listener, PersistentCallMode mode, Type argumentType)
        {
            switch (mode)
            {
                case PersistentCallMode.EventArguments:
                    return ResolveEventMethod(name, listener);
                case PersistentCallMode.NoArgument:
                    return FindMethodByArguments(listener, name, new Type[0]);
                case PersistentCallMode.ObjectArgument:
                    return FindMethodByArguments(listener, name, new Type[] { argumentType ?? typeof(Object) });
                case PersistentCallMode.IntArgument:
                    return FindMethodByArguments(listener, name, new Type[] { typeof(int) });
                case PersistentCallMode.FloatArgument:
                    return FindMethodByArguments(listener, name, new Type[] { typeof(float) });
                case PersistentCallMode.StringArgument:
                    return FindMethodByArguments(listener, name, new Type[] { typeof(string) });
                case PersistentCallMode.BoolArgument:
                    return FindMethodByArguments(listener, name, new Type[] { typeof(bool) });
                default:
                    return null;
            }
        }

        public int PersistentCallCount()
        {
            return persistentCallList.Count;
        }

        public Object PersistentCallTarget(int index)
        {
            PersistentCall call = persistentCallList.GetCall(index);
            return call != null ? call.Target : null;
        }

        public string PersistentCallMethodName(int index)
        {
            PersistentCall call = persistentCallList.GetCall(index);
            return call != null ? call.MethodName : string.Empty;
        }

        public void SetPersistentCallState(int index, PersistentCallState state)
        {
            PersistentCall call = persistentCallList.GetCall(index);
            if (call != null)
                call.CallState = state;
            MarkPersistentCallsDirty();
        }

        // The stored calls, for the data and for tests that build events by hand.
        public PersistentCallList PersistentCalls { get { return persistentCallList; } }

        public void AddListenerMethod(object targetObj, MethodInfo method)
        {
            callList.AddRuntimeCall(CreateCall(targetObj, method));
        }

        public void AddRuntimeCall(BaseInvokableCall call)
        {
            callList.AddRuntimeCall(call);
        }

        public void RemoveListenerMethod(object targetObj, MethodInfo method)
        {
            callList.RemoveRuntimeCalls(targetObj, method);
        }

        public void RemoveRuntimeListeners()
        {
            callList.ClearRuntimeCalls();
        }

        public void InvokeWithArguments(object[] parameters)
        {
            RebuildPersistentCalls();
            m_InvokeDepth++;
            try
            {
                callList.Invoke(parameters);
            }
            finally
            {
                m_InvokeDepth--;
            }
        }

        // A nested invocation gets arguments of its own rather than
        // overwriting those the outer listeners still read.
        protected object[] ArgumentsFor(object[] shared)
        {
            return m_InvokeDepth == 0 ? shared : new object[shared.Length];
        }

        public void MarkPersistentCallsDirty()
        {
            callList.ClearPersistentCalls();
            persistentCallsDirty = true;
        }

        public void RebuildPersistentCalls()
        {
            if (!persistentCallsDirty)
                return;
            // A build that a call's binding broke left the calls before it in
            // the list; building again on top of them would run those twice.
            callList.ClearPersistentCalls();
            persistentCallList.BuildRuntimeCalls(callList, this);
            persistentCallsDirty = false;
        }

        public override string ToString()
        {
            return base.ToString() + " " + GetType().FullName;
        }

        // Public instance methods only, looked up from the target's class up
        // through its bases: stored data names a method, and must not reach
        // static or private ones.
        public static MethodInfo FindMethodByArguments(object obj, string functionName, Type[] argumentTypes)
        {
            if (obj == null || functionName == null)
                return null;
            Type type = obj.GetType();
            while (type != null && type != typeof(object))
            {
                MethodInfo method = type.GetMethod(functionName, BindingFlags.Instance | BindingFlags.Public | BindingFlags.DeclaredOnly,
                                                   null, argumentTypes, null);
                if (method != null && PrimitivesMatch(method, argumentTypes))
                    return method;
                type = type.BaseType;
            }
            return null;
        }

        static bool PrimitivesMatch(MethodInfo method, Type[] argumentTypes)
        {
            ParameterInfo[] parameters = method.GetParameters();
            for (int i = 0; i < parameters.Length && i < argumentTypes.Length; i++)
            {
                if (argumentTypes[i].IsPrimitive != parameters[i].ParameterType.IsPrimitive)
                    return false;
            }
            return true;
        }
    }

    [Serializable]
    public class OrvixEvent : OrvixEventBase
    {
        readonly object[] invokeArguments = new object[0];

        public OrvixEvent()
        {
        }

        public void AddListener(EventAction call)
        {
            AddRuntimeCall(CreateActionCall(call));
        }

        public void RemoveListener(EventAction call)
        {
            RemoveListenerMethod(call.Target, call.Method);
        }

        protected override MethodInfo ResolveEventMethod(string name, object targetObj)
        {
            return FindMethodByArguments(targetObj, name, new Type[0]);
        }

        protected internal override BaseInvokableCall CreateCall(object target, MethodInfo method)
        {
            return new ActionCall(target, method);
        }

        static BaseInvokableCall CreateActionCall(EventAction action)
        {
            return new ActionCall(action);
        }

        public void Invoke()
        {
            InvokeWithArguments(invokeArguments);
        }
    }

    [Serializable]
    public class OrvixEvent<T0> : OrvixEventBase
    {
        readonly object[] invokeArguments = new object[1];

        public OrvixEvent()
        {
        }

        public void AddListener(EventAction<T0> call)
        {
            AddRuntimeCall(CreateActionCall(call));
        }

        public void RemoveListener(EventAction<T0> call)
        {
            RemoveListenerMethod(call.Target, call.Method);
        }

        protected override MethodInfo ResolveEventMethod(string name, object targetObj)
        {
            return FindMethodByArguments(targetObj, name, new Type[] { typeof(T0) });
        }

        protected internal override BaseInvokableCall CreateCall(object target, MethodInfo method)
        {
            return new ActionCall<T0>(target, method);
        }

        static BaseInvokableCall CreateActionCall(EventAction<T0> action)
        {
            return new ActionCall<T0>(action);
        }

        public void Invoke(T0 arg0)
        {
            object[] arguments = ArgumentsFor(invokeArguments);
            arguments[0] = arg0;
            InvokeWithArguments(arguments);
        }
    }

    [Serializable]
    public class OrvixEvent<T0, T1> : OrvixEventBase
    {
        readonly object[] invokeArguments = new object[2];

        public OrvixEvent()
        {
        }

        public void AddListener(EventAction<T0, T1> call)
        {
            AddRuntimeCall(CreateActionCall(call));
        }

        public void RemoveListener(EventAction<T0, T1> call)
        {
            RemoveListenerMethod(call.Target, call.Method);
        }

        protected override MethodInfo ResolveEventMethod(string name, object targetObj)
        {
            return FindMethodByArguments(targetObj, name, new Type[] { typeof(T0), typeof(T1) });
        }

        protected internal override BaseInvokableCall CreateCall(object target, MethodInfo method)
        {
            return new ActionCall<T0, T1>(target, method);
        }

        static BaseInvokableCall CreateActionCall(EventAction<T0, T1> action)
        {
            return new ActionCall<T0, T1>(action);
        }

        public void Invoke(T0 arg0, T1 arg1)
        {
            object[] arguments = ArgumentsFor(invokeArguments);
            arguments[0] = arg0;
            arguments[1] = arg1;
            InvokeWithArguments(arguments);
        }
    }

    [Serializable]
    public class OrvixEvent<T0, T1, T2> : OrvixEventBase
    {
        readonly object[] invokeArguments = new object[3];

        public OrvixEvent()
        {
        }

        public void AddListener(EventAction<T0, T1, T2> call)
        {
            AddRuntimeCall(CreateActionCall(call));
        }

        public void RemoveListener(EventAction<T0, T1, T2> call)
        {
            RemoveListenerMethod(call.Target, call.Method);
        }

        protected override MethodInfo ResolveEventMethod(string name, object targetObj)
        {
            return FindMethodByArguments(targetObj, name, new Type[] { typeof(T0), typeof(T1), typeof(T2) });
        }

        protected internal override BaseInvokableCall CreateCall(object target, MethodInfo method)
        {
            return new ActionCall<T0, T1, T2>(target, method);
        }

        static BaseInvokableCall CreateActionCall(EventAction<T0, T1, T2> action)
        {
            return new ActionCall<T0, T1, T2>(action);
        }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2)
        {
            object[] arguments = ArgumentsFor(invokeArguments);
            arguments[0] = arg0;
            arguments[1] = arg1;
            arguments[2] = arg2;
            InvokeWithArguments(arguments);
        }
    }

    [Serializable]
    public class OrvixEvent<T0, T1, T2, T3> : OrvixEventBase
    {
        readonly object[] invokeArguments = new object[4];

        public OrvixEvent()
        {
        }

        public void AddListener(EventAction<T0, T1, T2, T3> call)
        {
            AddRuntimeCall(CreateActionCall(call));
        }

        public void RemoveListener(EventAction<T0, T1, T2, T3> call)
        {
            RemoveListenerMethod(call.Target, call.Method);
        }

        protected override MethodInfo ResolveEventMethod(string name, object targetObj)
        {
            return FindMethodByArguments(targetObj, name, new Type[] { typeof(T0), typeof(T1), typeof(T2), typeof(T3) });
        }

        protected internal override BaseInvokableCall CreateCall(object target, MethodInfo method)
        {
            return new ActionCall<T0, T1, T2, T3>(target, method);
        }

        static BaseInvokableCall CreateActionCall(EventAction<T0, T1, T2, T3> action)
        {
            return new ActionCall<T0, T1, T2, T3>(action);
        }

        public void Invoke(T0 arg0, T1 arg1, T2 arg2, T3 arg3)
        {
            object[] arguments = ArgumentsFor(invokeArguments);
            arguments[0] = arg0;
            arguments[1] = arg1;
            arguments[2] = arg2;
            arguments[3] = arg3;
            InvokeWithArguments(arguments);
        }
    }
}
