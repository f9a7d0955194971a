using System;
using System.Reflection;

namespace OrvixEngine.Events
{
    public delegate void EventAction();
    public delegate void EventAction<T0>(T0 arg0);
    public delegate void EventAction<T0, T1>(T0 arg0, T1 arg1);
    public delegate void EventAction<T0, T1, T2>(T0 arg0, T1 arg1, T2 arg2);
    public delegate void EventAction<T0, T1, T2, T3>(T0 arg0, T1 arg1, T2 arg2, T3 arg3);

    // One listener of an event: a delegate invoked with the event's argument
    // array once the count and the types of the arguments are checked. Every
    // check runs before the listener, so a bad argument stops the call whole.
    public abstract class BaseInvokableCall
    {
        const string kWrongArgumentCount = "Wrong number of event arguments, expected ";
        const string kWrongArgumentType = "Event argument of type {0} where {1} was expected";

        protected BaseInvokableCall()
        {
        }

        protected BaseInvokableCall(object target, MethodInfo method)
        {
            if (target == null)
                throw new ArgumentNullException("target");
            if (method == null)
                throw new ArgumentNullException("method");
        }

        public abstract void Invoke(object[] args);

        public abstract bool Find(object target, MethodInfo method);

        protected static void ThrowOnInvalidArgument<T>(object arg)
        {
            if (arg != null && !(arg is T))
                throw new ArgumentException(StringFormatHelper.FormatString(kWrongArgumentType, arg.GetType(), typeof(T)));
        }

        // A plain reference test: a destroyed engine object still referenced passes.
        protected static bool AllowInvoke(Delegate @delegate)
        {
            if (@delegate.Method.IsStatic || @delegate.Target != null)
                return true;
            // The runtime answers no target for a combined delegate: its last
            // entry's stands for it, as elsewhere.
            Delegate[] entries = @delegate.GetInvocationList();
            Delegate last = entries[entries.Length - 1];
            return entries.Length > 1 && (last.Method.IsStatic || last.Target != null);
        }

        internal static void CheckArgumentCount(object[] args, int expected)
        {
            if (args == null || args.Length != expected)
                throw new ArgumentException(kWrongArgumentCount + expected);
        }

        internal static bool FindIn(Delegate @delegate, object target, MethodInfo method)
        {
            return @delegate != null && ReferenceEquals(@delegate.Target, target) && ReferenceEquals(@delegate.Method, method);
        }
    }

    public class ActionCall : BaseInvokableCall
    {
        EventAction action;

        public ActionCall(object target, MethodInfo method) : base(target, method)
        {
            action += (EventAction)Delegate.CreateDelegate(typeof(EventAction), target, method);
        }

        public ActionCall(EventAction action)
        {
            this.action += action;
        }

        public void Add(EventAction other) { action = (EventAction)Delegate.Combine(action, other); }
        public void Remove(EventAction other) { action = (EventAction)Delegate.Remove(action, other); }

        public override void Invoke(object[] args)
        {
            if (action != null && AllowInvoke(action))
                action();
        }

        public override bool Find(object target, MethodInfo method)
        {
            return FindIn(action, target, method);
        }
    }

    public class ActionCall<T0> : BaseInvokableCall
    {
        protected EventAction<T0> action;

        public ActionCall(object target, MethodInfo method) : base(target, method)
        {
            action += (EventAction<T0>)Delegate.CreateDelegate(typeof(EventAction<T0>), target, method);
        }

        public ActionCall(EventAction<T0> action)
        {
            this.action += action;
        }

        public void Add(EventAction<T0> other) { action = (EventAction<T0>)Delegate.Combine(action, other); }
        public void Remove(EventAction<T0> other) { action = (EventAction<T0>)Delegate.Remove(action, other); }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 1);
            ThrowOnInvalidArgument<T0>(args[0]);
            if (action != null && AllowInvoke(action))
                action((T0)args[0]);
        }

        public override bool Find(object target, MethodInfo method)
        {
            return FindIn(action, target, method);
        }
    }

    public class ActionCall<T0, T1> : BaseInvokableCall
    {
        protected EventAction<T0, T1> action;

        public ActionCall(object target, MethodInfo method) : base(target, method)
        {
            action += (EventAction<T0, T1>)Delegate.CreateDelegate(typeof(EventAction<T0, T1>), target, method);
        }

        public ActionCall(EventAction<T0, T1> action)
        {
            this.action += action;
        }

        public void Add(EventAction<T0, T1> other) { action = (EventAction<T0, T1>)Delegate.Combine(action, other); }
        public void Remove(EventAction<T0, T1> other) { action = (EventAction<T0, T1>)Delegate.Remove(action, other); }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 2);
            ThrowOnInvalidArgument<T0>(args[0]);
            ThrowOnInvalidArgument<T1>(args[1]);
            if (action != null && AllowInvoke(action))
                action((T0)args[0], (T1)args[1]);
        }

        public override bool Find(object target, MethodInfo method)
        {
            return FindIn(action, target, method);
        }
    }

    public class ActionCall<T0, T1, T2> : BaseInvokableCall
    {
        protected EventAction<T0, T1, T2> action;

        public ActionCall(object target, MethodInfo method) : base(target, method)
        {
            action += (EventAction<T0, T1, T2>)Delegate.CreateDelegate(typeof(EventAction<T0, T1, T2>), target, method);
        }

        public ActionCall(EventAction<T0, T1, T2> action)
        {
            this.action += action;
        }

        public void Add(EventAction<T0, T1, T2> other) { action = (EventAction<T0, T1, T2>)Delegate.Combine(action, other); }
        public void Remove(EventAction<T0, T1, T2> other) { action = (EventAction<T0, T1, T2>)Delegate.Remove(action, other); }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 3);
            ThrowOnInvalidArgument<T0>(args[0]);
            ThrowOnInvalidArgument<T1>(args[1]);
            ThrowOnInvalidArgument<T2>(args[2]);
            if (action != null && AllowInvoke(action))
                action((T0)args[0], (T1)args[1], (T2)args[2]);
        }

        public override bool Find(object target, MethodInfo method)
        {
            return FindIn(action, target, method);
        }
    }

    public class ActionCall<T0, T1, T2, T3> : BaseInvokableCall
    {
        protected EventAction<T0, T1, T2, T3> action;

        public ActionCall(object target, MethodInfo method) : base(target, method)
        {
            action += (EventAction<T0, T1, T2, T3>)Delegate.CreateDelegate(typeof(EventAction<T0, T1, T2, T3>), target, method);
        }

        public ActionCall(EventAction<T0, T1, T2, T3> action)
        {
            this.action += action;
        }

        public void Add(EventAction<T0, T1, T2, T3> other) { action = (EventAction<T0, T1, T2, T3>)Delegate.Combine(action, other); }
        public void Remove(EventAction<T0, T1, T2, T3> other) { action = (EventAction<T0, T1, T2, T3>)Delegate.Remove(action, other); }

        public override void Invoke(object[] args)
        {
            CheckArgumentCount(args, 4);
            ThrowOnInvalidArgument<T0>(args[0]);
            ThrowOnInvalidArgument<T1>(args[1]);
            ThrowOnInvalidArgument<T2>(args[2]);
            ThrowOnInvalidArgument<T3>(args[3]);
            if (action != null && AllowInvoke(action))
                action((T0)args[0], (T1)args[1], (T2)args[2], (T3)args[3]);
        }

        public override bool Find(object target, MethodInfo method)
        {
            return FindIn(action, target, method);
        }
    }

    // Always passes the argument stored when it was made, whatever the event passes.
    public class FixedArgumentCall<T> : ActionCall<T>
    {
        object[] fixedArguments;

        public FixedArgumentCall(Object target, MethodInfo method, T argument) : base(target, method)
        {
            fixedArguments = new object[1];
            fixedArguments[0] = argument;
        }

        public override void Invoke(object[] args)
        {
            base.Invoke(fixedArguments);
        }
    }
}
