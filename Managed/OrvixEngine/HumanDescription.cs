namespace OrvixEngine
{
    // One transform of a skeleton in its rest pose.
    public struct SkeletonBone
    {
        public string name;
        public Vector3 position;
        public Quaternion rotation;
        public Vector3 scale;
        public int transformModified;
    }

    // The range of motion of one human bone, in degrees.
    public struct HumanLimit
    {
        Vector3 m_Min;
        Vector3 m_Max;
        Vector3 m_Center;
        float m_AxisLength;
        int m_UseDefaultValues;

        public bool useDefaultLimits
        {
            get { return m_UseDefaultValues != 0; }
            set { m_UseDefaultValues = value ? 1 : 0; }
        }

        public Vector3 min
        {
            get { return m_Min; }
            set { m_Min = value; }
        }

        public Vector3 max
        {
            get { return m_Max; }
            set { m_Max = value; }
        }

        public Vector3 center
        {
            get { return m_Center; }
            set { m_Center = value; }
        }

        public float axisLength
        {
            get { return m_AxisLength; }
            set { m_AxisLength = value; }
        }
    }

    // Maps one transform to one human bone.
    public struct HumanBone
    {
        string m_BoneName;
        string m_HumanName;
        public HumanLimit limit;

        public string boneName
        {
            get { return m_BoneName; }
            set { m_BoneName = value; }
        }

        public string humanName
        {
            get { return m_HumanName; }
            set { m_HumanName = value; }
        }
    }

    // Which transforms play the human bones, the skeleton's rest pose and
    // the seven tuning values of a humanoid.
    public struct HumanDescription
    {
        public HumanBone[] human;
        public SkeletonBone[] skeleton;
        float m_ArmTwist;
        float m_ForeArmTwist;
        float m_UpperLegTwist;
        float m_LegTwist;
        float m_ArmStretch;
        float m_LegStretch;
        float m_FeetSpacing;

        public float armTwist
        {
            get { return m_ArmTwist; }
            set { m_ArmTwist = value; }
        }

        public float foreArmTwist
        {
            get { return m_ForeArmTwist; }
            set { m_ForeArmTwist = value; }
        }

        public float upperLegTwist
        {
            get { return m_UpperLegTwist; }
            set { m_UpperLegTwist = value; }
        }

        public float legTwist
        {
            get { return m_LegTwist; }
            set { m_LegTwist = value; }
        }

        public float armStretch
        {
            get { return m_ArmStretch; }
            set { m_ArmStretch = value; }
        }

        public float legStretch
        {
            get { return m_LegStretch; }
            set { m_LegStretch = value; }
        }

        public float feetSpacing
        {
            get { return m_FeetSpacing; }
            set { m_FeetSpacing = value; }
        }
    }
}
