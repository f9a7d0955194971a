#pragma once
#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Core/Math/SphericalHarmonics.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"

// Three rows, four columns, kept column by column (stored row by row as "e00".."e23").
struct Matrix3x4f
{
    float m_Data[12] = {};

    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    float& Get(int row, int column) { return m_Data[column * 3 + row]; }

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One cell of the probe cloud. An inner cell has four probe corners and its
// matrix maps p - v3 to the first three barycentric weights; an outer cell
// (indices[3] < 0: -1 cubic, other negatives quadratic) is the prism swept
// by its hull face along the corners' hull rays, its matrix the
// coefficients of its polynomial in t.
struct Tetrahedron
{
    int32_t indices[4] = {0, 0, 0, 0};
    int32_t neighbors[4] = {0, 0, 0, 0}; // the cell across the face opposite corner i
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    std::vector<Tetrahedron> m_Tetrahedra;
    std::vector<Vector3f> m_HullRays; // one per probe, indexed like the positions

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0; // first probe of the set
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    std::vector<ProbeSetIndex> m_ProbeSets;
    std::vector<Vector3f> m_Positions;
    // Sets left out of the tetrahedralization: hash to index in m_ProbeSets, sorted by hash.
    std::vector<std::pair<Hash128, int32_t> > m_NonTetrahedralizedProbeSetIndexMap;

    static const char* GetTypeString() { return "LightProbeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Class 258: the baked probes of a scene, one SphericalHarmonicsL2 per
// position, and the cells that blend them. Loaded data whose cells name
// probes or neighbours that do not exist is refused whole: the walk follows
// those indices. Positions past the baked probes read as zero baked probes,
// so such data still blends realtime probes attached later.
class LightProbes : public NamedObject
{
public:
    explicit LightProbes(MemLabelIdentifier label);
    ~LightProbes() override;

    ORVIX_DECLARE_CLASS_ID(LightProbes)
    DECLARE_OBJECT_SERIALIZE()

    int GetProbeCount() const { return static_cast<int>(m_Data.m_Positions.size()); }
    int GetCellCount() const { return static_cast<int>(m_Data.m_Tetrahedralization.m_Tetrahedra.size()); }
    const std::vector<Vector3f>& GetPositions() const { return m_Data.m_Positions; }
    const std::vector<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    void SetBakedCoefficients(const SphericalHarmonicsL2* probes, int count);
    // Replaces everything; false (and nothing changed) with the reason logged
    // when the data is not consistent.
    bool SetData(const LightProbeData& data, const std::vector<SphericalHarmonicsL2>& coefficients);

    // The probe at p blended from the cell around it (or the outer cell it
    // lies in); `hint` is the cell to start from and receives the cell found.
    void InterpolateProbe(const Vector3f& p, float realtimeWeight, int& hint, float weights[4], float& t,
                          SphericalHarmonicsL2& out) const;
    void FindTetrahedron(const Vector3f& p, int& hint, float weights[4], float& t) const;
    void GetProbeSH(int index, float realtimeWeight, SphericalHarmonicsL2& out) const;
    void GetProbeSHForShading(int index, float realtimeWeight, SphericalHarmonicsL2& out) const;

    // 12 floats per probe (an L1 probe per colour); attached only when it
    // has one probe per position; null detaches.
    void SetRealtimeProbeData(const float* probes, int count);

    const std::vector<ProbeSetIndex>& GetProbeSets() const { return m_Data.m_ProbeSets; }
    // False (and nothing changed) for a set that reaches past the probes.
    bool SetProbeSets(const std::vector<ProbeSetIndex>& sets);
    void RebuildProbeSetLookup();
    int FindProbeSetOffset(const Hash128& hash) const; // -1 when absent
    void FindNonTetrahedralizedProbeSet(const Hash128& hash, int& offset, int& size) const;

    // Empty when the data is sound, else what is wrong (for the log).
    static std::string Validate(const LightProbeData& data);

private:
    void ComputeOuterCellWeights(const Tetrahedron& cell, const Vector3f& p, float weights[4], float& t) const;
    void RefuseIfInconsistent();

    LightProbeData m_Data;
    std::vector<SphericalHarmonicsL2> m_BakedCoefficients;
    std::vector<std::pair<Hash128, ProbeSetIndex> > m_ProbeSetLookup; // run-time, sorted by hash
    const float* m_RealtimeProbes;   // owned by the realtime GI; null for none
    int m_RealtimeProbeCount;
};

void RegisterClass_LightProbes();
