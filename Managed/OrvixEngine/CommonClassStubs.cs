using System;
using System.Collections;
using System.Collections.Generic;

// The classes and methods the scripting bridge looks up by name at every
// assembly load (its table of common classes) whose real bodies come with the
// subsystems that own them. Until then they exist here with their names, base
// classes and fields, so that the lookups succeed and the start-up log stays
// clean. Each moves to a file of its own when its subsystem is built.

// Their fields are the layouts the engine and later code read; nothing here uses them yet.
#pragma warning disable 169, 414

namespace OrvixEngine
{
    // --- Engine objects ---------------------------------------------------------------
    // --- Handle and support classes ------------------------------------------------------
    public class YieldInstruction
    {
    }

    public sealed class WaitForSeconds : YieldInstruction
    {
        float m_Seconds;

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction
    {
    }

    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }

    public sealed class SerializeField : Attribute
    {
    }

    public sealed class SerializePrivateVariables : Attribute
    {
    }

    public sealed class HideInInspector : Attribute
    {
    }

    public sealed class AssemblyIsEditorAssembly : Attribute
    {
    }

    public sealed class SharedBetweenAnimatorsAttribute : Attribute
    {
    }

    public enum LogType
    {
        Error = 0,
        Assert = 1,
        Warning = 2,
        Log = 3,
        Exception = 4
    }

    // --- Classes whose static methods the engine calls by name ----------------------------


}

namespace OrvixEngine.Serialization
{
    public sealed class FormerlySerializedAsAttribute : Attribute
    {
        string m_oldName;

        public FormerlySerializedAsAttribute(string oldName)
        {
            m_oldName = oldName;
        }
    }
}

namespace OrvixEngine.Rendering
{
    public struct ReflectionProbeBlendInfo
    {
        public ReflectionProbe probe;
        public float weight;
    }
}
