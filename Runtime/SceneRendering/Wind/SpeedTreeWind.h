#pragma once
#include <cstdint>

// Wind parameters of a tree and the running wind model that sways it.
// The parameter part is a packed run of floats and one-byte flags whose
// bytes are both the stored form and the input of the parameter hashes.

struct SBranchWindLevel
{
    float m_afDistance[10];
    float m_afDirectionAdherence[10];
    float m_afWhip[10];
    float m_fTurbulence;
    float m_fTwitch;
    float m_fTwitchFreqScale;
};

struct SWindGroup
{
    float m_afRippleDistance[10];
    float m_afTumbleFlip[10];
    float m_afTumbleTwist[10];
    float m_afTumbleDirectionAdherence[10];
    float m_afTwitchThrow[10];
    float m_fTwitchSharpness;
    float m_fRollMaxScale;
    float m_fRollMinScale;
    float m_fRollSpeed;
    float m_fRollSeparation;
    float m_fLeewardScalar;
};

struct SParams
{
    float m_fStrengthResponse;
    float m_fDirectionResponse;
    float m_fAnchorOffset;
    float m_fAnchorDistanceScale;
    float Oscillation[10][10]; // curve k, sample i
    float m_fGlobalHeight;
    float m_fGlobalHeightExponent;
    float m_afGlobalDistance[10];
    float m_afGlobalDirectionAdherence[10];
    SBranchWindLevel BranchLevel1;
    SBranchWindLevel BranchLevel2;
    SWindGroup LeafGroup1;
    SWindGroup LeafGroup2;
    float m_afFrondRippleDistance[10];
    float m_fFrondRippleTile;
    float m_fFrondRippleLightingScalar;
    float m_fRollingNoiseSize;
    float m_fRollingNoiseTwist;
    float m_fRollingNoiseTurbulence;
    float m_fRollingNoisePeriod;
    float m_fRollingNoiseSpeed;
    float m_fRollingBranchFieldMin;
    float m_fRollingBranchLightingAdjust;
    float m_fRollingBranchVerticalOffset;
    float m_fRollingLeafRippleMin;
    float m_fRollingLeafTumbleMin;
    float m_fGustFrequency;
    float m_fGustStrengthMin;
    float m_fGustStrengthMax;
    float m_fGustDurationMin;
    float m_fGustDurationMax;
    float m_fGustRiseScalar;
    float m_fGustFallScalar;
};

// Option flags, in stored order.
enum SpeedTreeWindOption
{
    GLOBAL_WIND,
    GLOBAL_PRESERVE_SHAPE,
    BRANCH_SIMPLE_1,
    BRANCH_DIRECTIONAL_1,
    BRANCH_DIRECTIONAL_FROND_1,
    BRANCH_TURBULENCE_1,
    BRANCH_WHIP_1,
    BRANCH_OSC_COMPLEX_1,
    BRANCH_SIMPLE_2,
    BRANCH_DIRECTIONAL_2,
    BRANCH_DIRECTIONAL_FROND_2,
    BRANCH_TURBULENCE_2,
    BRANCH_WHIP_2,
    BRANCH_OSC_COMPLEX_2,
    LEAF_RIPPLE_VERTEX_NORMAL_1,
    LEAF_RIPPLE_COMPUTED_1,
    LEAF_TUMBLE_1,
    LEAF_TWITCH_1,
    LEAF_OCCLUSION_1,
    LEAF_RIPPLE_VERTEX_NORMAL_2,
    LEAF_RIPPLE_COMPUTED_2,
    LEAF_TUMBLE_2,
    LEAF_TWITCH_2,
    LEAF_OCCLUSION_2,
    FROND_RIPPLE_ONE_SIDED,
    FROND_RIPPLE_TWO_SIDED,
    FROND_RIPPLE_ADJUST_LIGHTING,
    ROLLING,
    kSpeedTreeWindOptionCount
};

// The stored part: parameters, branch anchor, longest branch, flags.
struct SpeedTreeWindParams
{
    SParams m_sParams;
    float BranchWindAnchor[3];
    float m_fMaxBranchLevel1Length;
    bool m_Options[kSpeedTreeWindOptionCount];
};

static_assert(sizeof(SBranchWindLevel) == 33 * 4, "branch level is 33 packed floats");
static_assert(sizeof(SWindGroup) == 56 * 4, "leaf group is 56 packed floats");
static_assert(sizeof(SParams) == 1332, "parameter block is 333 packed floats");
static_assert(sizeof(SpeedTreeWindParams) == 1376, "stored wind record is 1376 bytes");

enum { kWindShaderVectorCount = 15 };

class SpeedTreeWind
{
public:
    SpeedTreeWind();

    // Defaults of every parameter and flag.
    static void ResetParams(SpeedTreeWindParams& params);
    // Copies the stored part only; the running state stays.
    void CopySerializedParams(const SpeedTreeWind& source) { m_Params = source.m_Params; }

    // A unit direction and a strength to head for.
    void SetWindVector(float x, float y, float z, float strength);
    void Step(bool enabled, double time);
    bool IsTransitioning() const;
    const float* GetShaderConstants() const { return m_ShaderConstants; }
    void AccumulatePhases(float phases[10]) const;
    // The value of a ten-sample curve at the final strength.
    float CurveAt(const float curve[10]) const;
    void ComputeBranchAnchor(float anchor[3]) const;

    SpeedTreeWindParams m_Params;

    float m_CurrentStrength;
    float m_CurrentDirection[3];
    double m_LastTime;
    double m_DeltaTime;
    bool m_GustingEnabled;
    float m_GustValue;
    double m_GustTarget;
    double m_GustRiseEnd;
    double m_GustEnd;
    double m_GustStart;
    double m_GustStartValue;
    double m_GustFallStart;
    float m_TargetStrength;
    double m_StrengthStart;
    double m_StrengthEnd;
    float m_PreviousStrength;
    float m_TargetDirection[3];
    float m_MidDirection[3];
    double m_DirectionStart;
    double m_DirectionEnd;
    float m_PreviousDirection[3];
    float m_FinalStrength;
    float m_PhaseIncrements[10];
    float m_Phases[10];
    float m_ShaderConstants[kWindShaderVectorCount * 4];

private:
    void StepGust(double time);
    void WriteRestingTable();
    void WriteShaderTable();
};

// The process-wide generator behind gusts: a float in [0, 1).
float WindRandomDraw();
// Restarts the generator from its fixed seed (tests).
void WindRandomReset();

// A tree instance's record: one leading float and its ten phases.
void ClearWindInstancePhases(float record[11]);

// CRC-32 of the whole stored record, and of the part that shapes the global sway.
uint32_t ComputeWindParamsHash(const SpeedTreeWindParams& params);
uint32_t ComputeWindGlobalParamsHash(const SpeedTreeWindParams& params);
