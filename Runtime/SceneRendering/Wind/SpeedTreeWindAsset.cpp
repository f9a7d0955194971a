/*
 * Moves a tree's wind parameters between memory and storage, and derives two hashes from them. One
 * templated path per struct serves the different transfer types, so names and order agree whether
 * data is read or written. SpeedTreeWindAsset::Transfer enters through SerializeTraits, which
 * hands a struct to its helper; the helper passes nested structs back to SerializeTraits. A read
 * marks the hashes stale, and the next request for either hash recomputes both.
 */
#include "Runtime/SceneRendering/Wind/SpeedTreeWindAsset.h"

#include <cstdio>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// The creation mode is ignored: a new asset starts the same way in each mode, with its hashes
// marked stale.
Object* SpeedTreeWindAssetFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<SpeedTreeWindAsset>(label);
}

// Entry i names m_Options[i], so the order must follow SpeedTreeWindOption exactly; swapping two
// strings would load one flag into the other. One string too few still compiles and leaves a null
// name at the end.
const char* const kOptionNames[kSpeedTreeWindOptionCount] = {
    "GLOBAL_WIND", "GLOBAL_PRESERVE_SHAPE", "BRANCH_SIMPLE_1", "BRANCH_DIRECTIONAL_1",
    "BRANCH_DIRECTIONAL_FROND_1", "BRANCH_TURBULENCE_1", "BRANCH_WHIP_1", "BRANCH_OSC_COMPLEX_1",
    "BRANCH_SIMPLE_2", "BRANCH_DIRECTIONAL_2", "BRANCH_DIRECTIONAL_FROND_2", "BRANCH_TURBULENCE_2",
    "BRANCH_WHIP_2", "BRANCH_OSC_COMPLEX_2", "LEAF_RIPPLE_VERTEX_NORMAL_1", "LEAF_RIPPLE_COMPUTED_1",
    "LEAF_TUMBLE_1", "LEAF_TWITCH_1", "LEAF_OCCLUSION_1", "LEAF_RIPPLE_VERTEX_NORMAL_2",
    "LEAF_RIPPLE_COMPUTED_2", "LEAF_TUMBLE_2", "LEAF_TWITCH_2", "LEAF_OCCLUSION_2",
    "FROND_RIPPLE_ONE_SIDED", "FROND_RIPPLE_TWO_SIDED", "FROND_RIPPLE_ADJUST_LIGHTING", "ROLLING"};

// The stored names of ten-sample curves ("m_afWhip_0" …), made once and
// kept for the life of the process because type trees keep the pointers.
class CurveNames
{
public:
    explicit CurveNames(const char* stem)
    {
        // The 28 characters of m_afTumbleDirectionAdherence become 30 with the suffix and 31 with
        // the terminator, which fits in 48. A stem longer than 45 characters would lose its digit,
        // and its ten names would be equal.
        for (int i = 0; i < 10; ++i)
            std::snprintf(m_Names[i], sizeof(m_Names[i]), "%s_%d", stem, i);
    }
    const char* operator[](int i) const { return m_Names[i]; }

private:
    char m_Names[10][48];
};

template<class TransferFunction>
void TransferCurve(TransferFunction& transfer, float (&curve)[10], const CurveNames& names)
{
    // Samples travel as separately named floats, not as an array: sample 3 of m_afWhip is found
    // under m_afWhip_3.
    for (int i = 0; i < 10; ++i)
        transfer.Transfer(curve[i], names[i]);
}

template<class TransferFunction>
void TransferBranchLevel(TransferFunction& transfer, SBranchWindLevel& level)
{
    // Function statics are built on the first call of each template instantiation, so two transfer
    // types use separate tables with equal text. Both branch levels share them, as the enclosing
    // property tells the levels apart.
    static const CurveNames distance("m_afDistance"), adherence("m_afDirectionAdherence"), whip("m_afWhip");
    TransferCurve(transfer, level.m_afDistance, distance);
    TransferCurve(transfer, level.m_afDirectionAdherence, adherence);
    TransferCurve(transfer, level.m_afWhip, whip);
    transfer.Transfer(level.m_fTurbulence, "m_fTurbulence");
    transfer.Transfer(level.m_fTwitch, "m_fTwitch");
    transfer.Transfer(level.m_fTwitchFreqScale, "m_fTwitchFreqScale");
}

template<class TransferFunction>
void TransferWindGroup(TransferFunction& transfer, SWindGroup& group)
{
    static const CurveNames ripple("m_afRippleDistance"), flip("m_afTumbleFlip"), twist("m_afTumbleTwist"),
        adherence("m_afTumbleDirectionAdherence"), throwCurve("m_afTwitchThrow");
    TransferCurve(transfer, group.m_afRippleDistance, ripple);
    TransferCurve(transfer, group.m_afTumbleFlip, flip);
    TransferCurve(transfer, group.m_afTumbleTwist, twist);
    TransferCurve(transfer, group.m_afTumbleDirectionAdherence, adherence);
    TransferCurve(transfer, group.m_afTwitchThrow, throwCurve);
    // Six scalars after five curves of ten make the 56 floats that the size check on SWindGroup
    // expects. A field added to the struct needs its own line here, or it keeps its old value on
    // load.
    transfer.Transfer(group.m_fTwitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(group.m_fRollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(group.m_fRollMinScale, "m_fRollMinScale");
    transfer.Transfer(group.m_fRollSpeed, "m_fRollSpeed");
    transfer.Transfer(group.m_fRollSeparation, "m_fRollSeparation");
    transfer.Transfer(group.m_fLeewardScalar, "m_fLeewardScalar");
}

template<class TransferFunction>
void TransferParams(TransferFunction& transfer, SParams& p)
{
    // Each curve has its own stem, so Oscillation[3][7] is stored as Oscillation3_7 and the table
    // becomes 100 flat properties.
    static const CurveNames oscillation[10] = {
        CurveNames("Oscillation0"), CurveNames("Oscillation1"), CurveNames("Oscillation2"), CurveNames("Oscillation3"),
        CurveNames("Oscillation4"), CurveNames("Oscillation5"), CurveNames("Oscillation6"), CurveNames("Oscillation7"),
        CurveNames("Oscillation8"), CurveNames("Oscillation9")};
    static const CurveNames globalDistance("m_afGlobalDistance"), globalAdherence("m_afGlobalDirectionAdherence"),
        frondRipple("m_afFrondRippleDistance");
    // Fields travel in declaration order, so a transfer that goes by position sees the same
    // sequence as the packed block.
    transfer.Transfer(p.m_fStrengthResponse, "m_fStrengthResponse");
    transfer.Transfer(p.m_fDirectionResponse, "m_fDirectionResponse");
    transfer.Transfer(p.m_fAnchorOffset, "m_fAnchorOffset");
    transfer.Transfer(p.m_fAnchorDistanceScale, "m_fAnchorDistanceScale");
    for (int k = 0; k < 10; ++k)
        TransferCurve(transfer, p.Oscillation[k], oscillation[k]);
    transfer.Transfer(p.m_fGlobalHeight, "m_fGlobalHeight");
    transfer.Transfer(p.m_fGlobalHeightExponent, "m_fGlobalHeightExponent");
    TransferCurve(transfer, p.m_afGlobalDistance, globalDistance);
    TransferCurve(transfer, p.m_afGlobalDirectionAdherence, globalAdherence);
    // Going through SerializeTraits instead of calling the helper directly gives each nested
    // struct a property of its own. Names such as m_afWhip_0 can then occur in both levels without
    // clashing.
    transfer.Transfer(p.BranchLevel1, "BranchLevel1");
    transfer.Transfer(p.BranchLevel2, "BranchLevel2");
    transfer.Transfer(p.LeafGroup1, "LeafGroup1");
    transfer.Transfer(p.LeafGroup2, "LeafGroup2");
    TransferCurve(transfer, p.m_afFrondRippleDistance, frondRipple);
    transfer.Transfer(p.m_fFrondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(p.m_fFrondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(p.m_fRollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(p.m_fRollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(p.m_fRollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(p.m_fRollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(p.m_fRollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(p.m_fRollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(p.m_fRollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(p.m_fRollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(p.m_fRollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(p.m_fRollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(p.m_fGustFrequency, "m_fGustFrequency");
    transfer.Transfer(p.m_fGustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(p.m_fGustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(p.m_fGustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(p.m_fGustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(p.m_fGustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(p.m_fGustFallScalar, "m_fGustFallScalar");
}

// General case: the direction of the transfer decides, so a write never counts as a read.
template<class TransferFunction>
bool DidRead(TransferFunction& transfer) { return transfer.IsReading(); }
// Overload resolution prefers this non-template for TypeTreeReader. Its answer concerns the last
// property, so it must be asked right after m_Wind, with nothing transferred in between.
bool DidRead(TypeTreeReader& transfer) { return transfer.DidReadLastProperty(); }
} // namespace

template<>
struct SerializeTraits<SBranchWindLevel>
{
    static const char* GetTypeString() { return "SBranchWindLevel"; }
    static constexpr bool kIsBasicType = false;
    // The struct holds nothing but floats, so there is no object reference to look for.
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SBranchWindLevel& data, TransferFunction& transfer) { TransferBranchLevel(transfer, data); }
};

template<>
struct SerializeTraits<SWindGroup>
{
    static const char* GetTypeString() { return "SWindGroup"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SWindGroup& data, TransferFunction& transfer) { TransferWindGroup(transfer, data); }
};

template<>
struct SerializeTraits<SParams>
{
    static const char* GetTypeString() { return "SParams"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SParams& data, TransferFunction& transfer) { TransferParams(transfer, data); }
};

// Only the stored part travels; the running state is never written.
template<>
struct SerializeTraits<SpeedTreeWindParams>
{
    // The stored type name differs from the C++ name SpeedTreeWindParams. Renaming the struct must
    // leave this string alone, or the type name in the data changes with it.
    static const char* GetTypeString() { return "SpeedTreeWind"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(SpeedTreeWindParams& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_sParams, "m_sParams");
        // The anchor names have no underscore before the digit, unlike curve samples, so
        // TransferCurve cannot produce them.
        transfer.Transfer(data.BranchWindAnchor[0], "BranchWindAnchor0");
        transfer.Transfer(data.BranchWindAnchor[1], "BranchWindAnchor1");
        transfer.Transfer(data.BranchWindAnchor[2], "BranchWindAnchor2");
        transfer.Transfer(data.m_fMaxBranchLevel1Length, "m_fMaxBranchLevel1Length");
        // The 28 one-byte flags complete the record without padding: 1332 + 12 + 4 + 28 = 1376
        // bytes.
        for (int i = 0; i < kSpeedTreeWindOptionCount; ++i)
            transfer.Transfer(data.m_Options[i], kOptionNames[i]);
    }
};

// The zero hashes mean nothing while the dirty flag is set; starting dirty makes the first request
// compute them even if the asset was never loaded.
SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelIdentifier label)
    : NamedObject(label), m_ParamsHash(0), m_GlobalParamsHash(0), m_ParamsDirty(true)
{
}

template<class TransferFunction>
void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Wind.m_Params, "m_Wind");
    // Writing leaves the flag alone, since it does not change the parameters.
    if (DidRead(transfer))
        m_ParamsDirty = true;
}
IMPLEMENT_OBJECT_SERIALIZE(SpeedTreeWindAsset)
INSTANTIATE_OBJECT_TRANSFER(SpeedTreeWindAsset)

void SpeedTreeWindAsset::UpdateHashes()
{
    // One flag covers both hashes, so they are always refreshed together. After an edit without
    // SetParamsDirty the old hash would stay, and the wind manager would look up the simulation of
    // the old parameters.
    if (!m_ParamsDirty)
        return;
    m_ParamsHash = ComputeWindParamsHash(m_Wind.m_Params);
    m_GlobalParamsHash = ComputeWindGlobalParamsHash(m_Wind.m_Params);
    m_ParamsDirty = false;
}

uint32_t SpeedTreeWindAsset::GetParamsHash()
{
    // The request may recompute, which is why the getter is not const.
    UpdateHashes();
    return m_ParamsHash;
}

uint32_t SpeedTreeWindAsset::GetGlobalParamsHash()
{
    UpdateHashes();
    return m_GlobalParamsHash;
}

void RegisterClass_SpeedTreeWindAsset()
{
    // The parent needs a class record before a derived class names it; the check avoids
    // registering NamedObject a second time.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_SpeedTreeWindAsset, ClassID_NamedObject, "SpeedTreeWindAsset",
                          sizeof(SpeedTreeWindAsset), SpeedTreeWindAssetFactory, false, false);
}
