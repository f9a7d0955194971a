using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace OrvixEngine
{
    public enum AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 }

    public enum AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 }

    public enum AvatarTarget { Root = 0, Body = 1, LeftFoot = 2, RightFoot = 3, LeftHand = 4, RightHand = 5 }

    public enum AnimatorCullingMode { AlwaysAnimate = 0, BasedOnRenderers = 1, CullCompletely = 2 }

    public enum AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 }

    public enum AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 }

    // The bones of a humanoid by their index in the human description.
    public enum HumanBodyBones
    {
        Hips = 0, LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot, RightFoot, Spine, Chest, Neck,
        Head, LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm, LeftLowerArm, RightLowerArm, LeftHand,
        RightHand, LeftToes, RightToes, LeftEye, RightEye, Jaw, LastBone = 54
    }

    // How much of a matched position (x, y, z) and rotation a target match takes.
    [StructLayout(LayoutKind.Sequential)]
    public struct MatchTargetWeightMask
    {
        Vector3 m_PositionXYZWeight;
        float m_RotationWeight;

        public MatchTargetWeightMask(Vector3 positionXYZWeight, float rotationWeight)
        {
            m_PositionXYZWeight = positionXYZWeight;
            m_RotationWeight = rotationWeight;
        }

        public Vector3 positionXYZWeight { get { return m_PositionXYZWeight; } set { m_PositionXYZWeight = value; } }
        public float rotationWeight { get { return m_RotationWeight; } set { m_RotationWeight = value; } }
    }

    // One state of a layer as the animator reports it; all zero when the query fails.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
        int m_NameID;
        int m_PathID;
        int m_FullPathID;
        float m_NormalizedTime;
        float m_Length;
        int m_TagID;
        int m_Loop;

        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_FullPathID || hash == m_NameID || hash == m_PathID;
        }

        public int fullPathHash { get { return m_FullPathID; } }
        public int nameHash { get { return m_PathID; } }
        public int shortNameHash { get { return m_NameID; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public int tagHash { get { return m_TagID; } }
        public bool IsTag(string tag) { return Animator.StringToHash(tag) == m_TagID; }
        public bool loop { get { return m_Loop != 0; } }
    }

    // The running transition of a layer; all zero outside a transition.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
        int m_FullPathID;
        int m_UserID;
        int m_ID;
        float m_NormalizedTime;
        bool m_AnyState;
        int m_TransitionType;

        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_ID || hash == m_FullPathID;
        }

        public bool IsUserName(string name) { return Animator.StringToHash(name) == m_UserID; }
        public int fullPathHash { get { return m_FullPathID; } }
        public int nameHash { get { return m_ID; } }
        public int userNameHash { get { return m_UserID; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public bool anyState { get { return m_AnyState; } }
        internal bool hasKindFlag2 { get { return (m_TransitionType & 2) != 0; } }
        internal bool hasKindFlag4 { get { return (m_TransitionType & 4) != 0; } }
    }

    // One clip of a state and its blend weight (8 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorClipInfo
    {
        int m_ClipInstanceID;
        float m_Weight;

        public AnimationClip clip { get { return m_ClipInstanceID != 0 ? ClipInstanceToScriptingObject(m_ClipInstanceID) : null; } }
        public float weight { get { return m_Weight; } }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern AnimationClip ClipInstanceToScriptingObject(int instanceID);
    }

    // A parameter of the controller, as `Animator.parameters` lists it.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AnimatorControllerParameter
    {
        internal string m_Name = "";
        internal AnimatorControllerParameterType m_Type;
        internal float m_DefaultFloat;
        internal int m_DefaultInt;
        internal bool m_DefaultBool;

        public string name { get { return m_Name; } }
        public int nameHash { get { return Animator.StringToHash(m_Name); } }
        public AnimatorControllerParameterType type { get { return m_Type; } set { m_Type = value; } }
        public float defaultFloat { get { return m_DefaultFloat; } set { m_DefaultFloat = value; } }
        public int defaultInt { get { return m_DefaultInt; } set { m_DefaultInt = value; } }
        public bool defaultBool { get { return m_DefaultBool; } set { m_DefaultBool = value; } }

        public override bool Equals(object o)
        {
            AnimatorControllerParameter other = o as AnimatorControllerParameter;
            return other != null && m_Name == other.m_Name && m_Type == other.m_Type &&
                   m_DefaultFloat == other.m_DefaultFloat && m_DefaultInt == other.m_DefaultInt &&
                   m_DefaultBool == other.m_DefaultBool;
        }

        public override int GetHashCode() { return name.GetHashCode(); }
    }

    // Plays an animator controller on its game object.
    public sealed partial class Animator : Behaviour
    {
        // --- Parameters ------------------------------------------------------------------------
        public float GetFloat(string name) { return GetFloatString(name); }
        public float GetFloat(int id) { return GetFloatID(id); }
        public void SetFloat(string name, float value) { SetFloatString(name, value); }
        public void SetFloat(string name, float value, float dampTime, float deltaTime) { SetFloatStringDamp(name, value, dampTime, deltaTime); }
        public void SetFloat(int id, float value) { SetFloatID(id, value); }
        public void SetFloat(int id, float value, float dampTime, float deltaTime) { SetFloatIDDamp(id, value, dampTime, deltaTime); }
        public bool GetBool(string name) { return GetBoolString(name); }
        public bool GetBool(int id) { return GetBoolID(id); }
        public void SetBool(string name, bool value) { SetBoolString(name, value); }
        public void SetBool(int id, bool value) { SetBoolID(id, value); }
        public int GetInteger(string name) { return GetIntegerString(name); }
        public int GetInteger(int id) { return GetIntegerID(id); }
        public void SetInteger(string name, int value) { SetIntegerString(name, value); }
        public void SetInteger(int id, int value) { SetIntegerID(id, value); }
        public void SetTrigger(string name) { SetTriggerString(name); }
        public void SetTrigger(int id) { SetTriggerID(id); }
        public void ResetTrigger(string name) { ResetTriggerString(name); }
        public void ResetTrigger(int id) { ResetTriggerID(id); }
        public bool IsParameterControlledByCurve(string name) { return IsParameterControlledByCurveString(name); }
        public bool IsParameterControlledByCurve(int id) { return IsParameterControlledByCurveID(id); }

        // The older vector and quaternion parameters: kept, with no effect.
        public Vector3 GetVector(string name) { return Vector3.zero; }
        public Vector3 GetVector(int id) { return Vector3.zero; }
        public void SetVector(string name, Vector3 value) {}
        public void SetVector(int id, Vector3 value) {}
        public Quaternion GetQuaternion(string name) { return Quaternion.identity; }
        public Quaternion GetQuaternion(int id) { return Quaternion.identity; }
        public void SetQuaternion(string name, Quaternion value) {}
        public void SetQuaternion(int id, Quaternion value) {}

        [MethodImpl(MethodImplOptions.InternalCall)] extern float GetFloatString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern float GetFloatID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFloatString(string name, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFloatID(int id, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFloatStringDamp(string name, float value, float dampTime, float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetFloatIDDamp(int id, float value, float dampTime, float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool GetBoolString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool GetBoolID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetBoolString(string name, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetBoolID(int id, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetIntegerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern int GetIntegerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetIntegerString(string name, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetIntegerID(int id, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ResetTriggerString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void ResetTriggerID(int id);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool IsParameterControlledByCurveString(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool IsParameterControlledByCurveID(int id);

        // --- Names -------------------------------------------------------------------------------
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int StringToHash(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern string ResolveHash(int hash);
        public extern AnimatorControllerParameter[] parameters { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // --- Layers and states -------------------------------------------------------------------
        public extern int layerCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern string GetLayerName(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetLayerIndex(string layerName);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetLayerWeight(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetLayerWeight(int layerIndex, float weight);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorClipInfo[] GetCurrentAnimatorClipInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern AnimatorClipInfo[] GetNextAnimatorClipInfo(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool IsInTransition(int layerIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasState(int layerIndex, int stateID);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Play(int stateNameHash, int layer, float normalizedTime);
        public void Play(int stateNameHash, int layer) { Play(stateNameHash, layer, float.NegativeInfinity); }
        public void Play(int stateNameHash) { Play(stateNameHash, -1, float.NegativeInfinity); }
        public void Play(string stateName, int layer, float normalizedTime) { Play(StringToHash(stateName), layer, normalizedTime); }
        public void Play(string stateName, int layer) { Play(StringToHash(stateName), layer, float.NegativeInfinity); }
        public void Play(string stateName) { Play(StringToHash(stateName), -1, float.NegativeInfinity); }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CrossFade(int stateNameHash, float transitionDuration, int layer, float normalizedTime);
        public void CrossFade(int stateNameHash, float transitionDuration, int layer) { CrossFade(stateNameHash, transitionDuration, layer, float.NegativeInfinity); }
        public void CrossFade(int stateNameHash, float transitionDuration) { CrossFade(stateNameHash, transitionDuration, -1, float.NegativeInfinity); }
        public void CrossFade(string stateName, float transitionDuration, int layer, float normalizedTime) { CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime); }
        public void CrossFade(string stateName, float transitionDuration, int layer) { CrossFade(StringToHash(stateName), transitionDuration, layer, float.NegativeInfinity); }
        public void CrossFade(string stateName, float transitionDuration) { CrossFade(StringToHash(stateName), transitionDuration, -1, float.NegativeInfinity); }
        public void ForceStateNormalizedTime(float normalizedTime) { Play(0, 0, normalizedTime); }

        // --- Controller and avatar ---------------------------------------------------------------
        // Assigning a different one rebuilds the Animator's evaluation data; the same one keeps it.
        public extern RuntimeAnimatorController runtimeAnimatorController { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Avatar avatar { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // --- Settings ----------------------------------------------------------------------------
        public extern bool applyRootMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool linearVelocityBlending { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimatorUpdateMode updateMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The bool view of the update mode: only AnimatePhysics reads true, and false writes Normal.
        public bool animatePhysics
        {
            get { return updateMode == AnimatorUpdateMode.AnimatePhysics; }
            set { updateMode = value ? AnimatorUpdateMode.AnimatePhysics : AnimatorUpdateMode.Normal; }
        }
        public extern bool hasTransformHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern bool allowConstantClipSamplingOptimization { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern AnimatorCullingMode cullingMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float speed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StartRecording(int frameCount);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopRecording();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StartPlayback();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void StopPlayback();
        public extern float playbackTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float recorderStartTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float recorderStopTime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int recorderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool logWarnings { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool fireEvents { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isOptimizable { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool hasRootMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern bool isRootPositionOrRotationControlledByCurves { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float humanScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern bool isInManagerList { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Update(float deltaTime);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Rebind();

        // --- Root motion, body, IK and target matching -------------------------------------------
        public extern Vector3 deltaPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Quaternion deltaRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 velocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 angularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 pivotPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pivotWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float gravityWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Vector3 targetPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Quaternion targetRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isMatchingTarget { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool stabilizeFeet { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float feetPivotActive { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool layersAffectMassCenter { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float leftFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float rightFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern Transform avatarRoot { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector3 rootPosition { get { Vector3 v; INTERNAL_get_rootPosition(out v); return v; } set { INTERNAL_set_rootPosition(ref value); } }
        public Quaternion rootRotation { get { Quaternion q; INTERNAL_get_rootRotation(out q); return q; } set { INTERNAL_set_rootRotation(ref value); } }
        public Vector3 bodyPosition { get { Vector3 v; INTERNAL_get_bodyPosition(out v); return v; } set { INTERNAL_set_bodyPosition(ref value); } }
        public Quaternion bodyRotation { get { Quaternion q; INTERNAL_get_bodyRotation(out q); return q; } set { INTERNAL_set_bodyRotation(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rootPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rootPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rootRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rootRotation(ref Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bodyPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_bodyPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bodyRotation(out Quaternion value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_bodyRotation(ref Quaternion value);

        // Goals, hints and look-at only take effect in the IK pass; a call
        // outside it goes on (and is ignored natively) after the warning.
        const string kOutsideIKPass =
            "Animator IK goals, hints and look-at are only read and written during the IK pass (OnAnimatorIK or a state machine behaviour's IK callback)";

        void CheckIfInIKPass()
        {
            if (logWarnings && !CheckIfInIKPassInternal())
                Debug.LogWarning(kOutsideIKPass);
        }

        public Vector3 GetIKPosition(AvatarIKGoal goal) { CheckIfInIKPass(); return GetIKPositionInternal(goal); }
        public void SetIKPosition(AvatarIKGoal goal, Vector3 goalPosition) { CheckIfInIKPass(); INTERNAL_CALL_SetIKPositionInternal(this, goal, ref goalPosition); }
        public Quaternion GetIKRotation(AvatarIKGoal goal) { CheckIfInIKPass(); return GetIKRotationInternal(goal); }
        public void SetIKRotation(AvatarIKGoal goal, Quaternion goalRotation) { CheckIfInIKPass(); INTERNAL_CALL_SetIKRotationInternal(this, goal, ref goalRotation); }
        public float GetIKPositionWeight(AvatarIKGoal goal) { CheckIfInIKPass(); return GetIKPositionWeightInternal(goal); }
        public void SetIKPositionWeight(AvatarIKGoal goal, float value) { CheckIfInIKPass(); SetIKPositionWeightInternal(goal, value); }
        public float GetIKRotationWeight(AvatarIKGoal goal) { CheckIfInIKPass(); return GetIKRotationWeightInternal(goal); }
        public void SetIKRotationWeight(AvatarIKGoal goal, float value) { CheckIfInIKPass(); SetIKRotationWeightInternal(goal, value); }
        public Vector3 GetIKHintPosition(AvatarIKHint hint) { CheckIfInIKPass(); return GetIKHintPositionInternal(hint); }
        public void SetIKHintPosition(AvatarIKHint hint, Vector3 hintPosition) { CheckIfInIKPass(); INTERNAL_CALL_SetIKHintPositionInternal(this, hint, ref hintPosition); }
        public float GetIKHintPositionWeight(AvatarIKHint hint) { CheckIfInIKPass(); return GetHintWeightPositionInternal(hint); }
        public void SetIKHintPositionWeight(AvatarIKHint hint, float value) { CheckIfInIKPass(); SetIKHintPositionWeightInternal(hint, value); }
        public void SetLookAtPosition(Vector3 lookAtPosition) { CheckIfInIKPass(); INTERNAL_CALL_SetLookAtPositionInternal(this, ref lookAtPosition); }
        public void SetLookAtWeight(float weight) { SetLookAtWeight(weight, 0.0f, 1.0f, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight) { SetLookAtWeight(weight, bodyWeight, 1.0f, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight) { SetLookAtWeight(weight, bodyWeight, headWeight, 0.0f, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight) { SetLookAtWeight(weight, bodyWeight, headWeight, eyesWeight, 0.5f); }
        public void SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) { CheckIfInIKPass(); SetLookAtWeightInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight); }

        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Vector3 GetIKPositionInternal(AvatarIKGoal goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetIKPositionInternal(Animator self, AvatarIKGoal goal, ref Vector3 goalPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Quaternion GetIKRotationInternal(AvatarIKGoal goal);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetIKRotationInternal(Animator self, AvatarIKGoal goal, ref Quaternion goalRotation);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern float GetIKPositionWeightInternal(AvatarIKGoal goal);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetIKPositionWeightInternal(AvatarIKGoal goal, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern float GetIKRotationWeightInternal(AvatarIKGoal goal);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetIKRotationWeightInternal(AvatarIKGoal goal, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Vector3 GetIKHintPositionInternal(AvatarIKHint hint);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetIKHintPositionInternal(Animator self, AvatarIKHint hint, ref Vector3 hintPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern float GetHintWeightPositionInternal(AvatarIKHint hint);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetIKHintPositionWeightInternal(AvatarIKHint hint, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_SetLookAtPositionInternal(Animator self, ref Vector3 lookAtPosition);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetLookAtWeightInternal(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool CheckIfInIKPassInternal();

        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget targetBodyPart, MatchTargetWeightMask weightMask, float startNormalizedTime, float targetNormalizedTime)
        {
            INTERNAL_CALL_MatchTarget(this, ref matchPosition, ref matchRotation, targetBodyPart, ref weightMask, startNormalizedTime, targetNormalizedTime);
        }
        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget targetBodyPart, MatchTargetWeightMask weightMask, float startNormalizedTime)
        {
            MatchTarget(matchPosition, matchRotation, targetBodyPart, weightMask, startNormalizedTime, 1.0f);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_MatchTarget(Animator self, ref Vector3 matchPosition, ref Quaternion matchRotation, AvatarTarget targetBodyPart, ref MatchTargetWeightMask weightMask, float startNormalizedTime, float targetNormalizedTime);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InterruptMatchTarget(bool completeMatch);
        public void InterruptMatchTarget() { InterruptMatchTarget(true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetTarget(AvatarTarget targetIndex, float targetNormalizedTime);

        [MethodImpl(MethodImplOptions.InternalCall)] public extern Transform GetBoneTransform(HumanBodyBones humanBoneId);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool IsBoneTransform(Transform transform);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool IsControlled(Transform transform);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern string GetStats();

        // --- State-machine behaviours of the controller --------------------------------------------
        public T GetBehaviour<T>() where T : StateMachineBehaviour { return GetBehaviour(typeof(T)) as T; }
        public T[] GetBehaviours<T>() where T : StateMachineBehaviour
        {
            return ConvertStateMachineBehaviour<T>(GetBehaviours(typeof(T)));
        }

        // A new array of T holding each behaviour: the caller owns what it is given.
        internal static T[] ConvertStateMachineBehaviour<T>(ScriptableObject[] rawObjects) where T : StateMachineBehaviour
        {
            if (rawObjects == null)
                return null;
            T[] typedObjects = new T[rawObjects.Length];
            for (int i = 0; i < typedObjects.Length; ++i)
                typedObjects[i] = (T)rawObjects[i];
            return typedObjects;
        }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern ScriptableObject GetBehaviour(Type type);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern ScriptableObject[] GetBehaviours(Type type);
    }
}
