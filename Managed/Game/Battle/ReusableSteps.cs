using System.Collections;
using System.Collections.Generic;

// A coroutine body written as steps by hand, for the ones the turn flow
// starts again and again: a run that has finished goes back to the spares
// and serves the next start instead of a new compiler-made iterator each
// time. Only a finished run returns: the engine lets go of an enumerator
// once its MoveNext returned false, and no caller keeps one, so no two runs
// ever share an object. A run stopped early or run into an exception is
// left to the collector. Main thread only.
public abstract class ReusableSteps<T> : IEnumerator where T : ReusableSteps<T>, new()
{
    static readonly Stack<T> s_Spares = new Stack<T>();

    protected int m_Step;       // 0 as a run starts; the rest is the steps' own
    protected object m_Current; // what the last step waits for: null is one frame

    // A run at its start: the caller sets its own fields.
    protected static T TakeSpare()
    {
        T steps = s_Spares.Count > 0 ? s_Spares.Pop() : new T();
        steps.m_Step = 0;
        steps.m_Current = null;
        return steps;
    }

    // The last thing a run does, right before its MoveNext returns false.
    protected void GiveBack()
    {
        s_Spares.Push((T)this);
    }

    public object Current { get { return m_Current; } }

    public abstract bool MoveNext();

    public void Reset()
    {
        throw new System.NotSupportedException();
    }
}
