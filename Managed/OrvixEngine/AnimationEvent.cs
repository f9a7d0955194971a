using System;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    // Who fired an event.
    internal enum AnimationEventSource
    {
        NoSource = 0,
        Legacy = 1,
        Animator = 2
    }

    // A call of a script method at a time of an animation clip. The engine
    // fills the fields in this order when it dispatches an event or hands a
    // clip's events to a script, and reads the first seven back.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimationEvent
    {
        internal float m_Time;
        internal string m_FunctionName;
        internal string m_StringParameter;
        internal Object m_ObjectReferenceParameter;
        internal float m_FloatParameter;
        internal int m_IntParameter;
        internal int m_MessageOptions;
        internal AnimationEventSource m_Source;
        internal AnimationState m_StateSender;
        internal AnimatorStateInfo m_AnimatorStateInfo;
        internal AnimatorClipInfo m_AnimatorClipInfo;

        public AnimationEvent()
        {
            m_FunctionName = "";
            m_StringParameter = "";
        }

        public float time { get { return m_Time; } set { m_Time = value; } }
        public string functionName { get { return m_FunctionName; } set { m_FunctionName = value; } }
        public string stringParameter { get { return m_StringParameter; } set { m_StringParameter = value; } }
        // The string argument under its stored name.
        public string data { get { return m_StringParameter; } set { m_StringParameter = value; } }
        public Object objectReferenceParameter { get { return m_ObjectReferenceParameter; } set { m_ObjectReferenceParameter = value; } }
        public float floatParameter { get { return m_FloatParameter; } set { m_FloatParameter = value; } }
        public int intParameter { get { return m_IntParameter; } set { m_IntParameter = value; } }
        public SendMessageOptions messageOptions
        {
            get { return (SendMessageOptions)m_MessageOptions; }
            set { m_MessageOptions = (int)value; }
        }

        public bool isFiredByLegacy { get { return m_Source == AnimationEventSource.Legacy; } }
        public bool isFiredByAnimator { get { return m_Source == AnimationEventSource.Animator; } }

        // The sender records are filled only by the component that fired the
        // event; reading the other kind's is reported and gives the empty record.
        public AnimationState animationState
        {
            get
            {
                if (!isFiredByLegacy)
                    Debug.LogError("AnimationEvent.animationState is only set for events fired by an Animation component");
                return m_StateSender;
            }
        }

        public AnimatorStateInfo animatorStateInfo
        {
            get
            {
                if (!isFiredByAnimator)
                    Debug.LogError("AnimationEvent.animatorStateInfo is only set for events fired by an Animator");
                return m_AnimatorStateInfo;
            }
        }

        public AnimatorClipInfo animatorClipInfo
        {
            get
            {
                if (!isFiredByAnimator)
                    Debug.LogError("AnimationEvent.animatorClipInfo is only set for events fired by an Animator");
                return m_AnimatorClipInfo;
            }
        }
    }
}
