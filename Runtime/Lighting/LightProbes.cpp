/*
 * Holds baked light probes and blends them into one set of spherical harmonics for a point in
 * space. InterpolateProbe lets FindTetrahedron walk from a hinted cell to the one around the
 * point, then sums the probes at that cell's corners by their weights. Points beyond the hull fall
 * in outer cells, which have three corners and extend along the hull rays. Validate checks loaded
 * and assigned data first, because the walk indexes positions, rays and cells directly.
 * Separately, named ranges of probes are found by binary search over arrays sorted by hash.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
Object* LightProbesFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<LightProbes>(label);
}

// The map of non-tetrahedralized sets, stored as "map" of "pair".
struct StoredSetIndex
{
    Hash128 first;
    int32_t second = 0;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

bool HashLess(const Hash128& a, const Hash128& b)
{
    return a < b;
}

// Barycentric coordinates of p in the triangle (a, b, c), worked in the two
// axes left after dropping the one the triangle's normal is largest along.
void TriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float out[3])
{
    // Dropping the largest axis of the normal keeps the projected triangle from collapsing to a
    // line. For a = (0,0,0), b = (1,0,0), c = (0,1,0) the normal is (0,0,1), so x and y are used,
    // and p = (0.25, 0.5, 0) gets the weights 0.25, 0.25, 0.5.
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int u = 1, v = 2; // drop x
    if (ay >= ax && ay >= az)
        u = 0, v = 2;
    else if (az >= ax && az >= ay)
        u = 0, v = 1;
    const float pu = p[u] - a[u], pv = p[v] - a[v];
    const float bu = b[u] - a[u], bv = b[v] - a[v];
    const float cu = c[u] - a[u], cv = c[v] - a[v];
    const float det = bu * cv - bv * cu;
    // A triangle without area has no coordinates to solve for; the first corner takes the whole
    // weight instead of a division by zero.
    if (det == 0.0f)
    {
        out[0] = 1.0f;
        out[1] = out[2] = 0.0f;
        return;
    }
    const float w1 = (pu * cv - pv * cu) / det;
    const float w2 = (bu * pv - bv * pu) / det;
    out[0] = 1.0f - w1 - w2;
    out[1] = w1;
    out[2] = w2;
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is taken out and
// put back.
double RealCubeRoot(double u)
{
    return u > 0.0 ? std::pow(u, 1.0 / 3.0) : -std::pow(-u, 1.0 / 3.0);
}

// The real root of t^3 + c0 t^2 + c1 t + c2 = 0 the outer cells use.
float SolveCubic(double c0, double c1, double c2)
{
    // Substituting t = x - s removes the squared term and leaves x^3 + 3qx + 2r = 0. The sign of
    // delta then tells one real root from three.
    const double s = c0 / 3.0;
    const double q = c1 / 3.0 - s * s;
    const double r = s * s * s - s * c1 / 2.0 + c2 / 2.0;
    const double delta = q * q * q + r * r;
    if (delta >= 0.0)
    {
        // Cardano's formula. For t^3 - 8 = 0, s and q are 0, r is -4 and delta is 16, so u is 8,
        // its cube root 2, and the result 2.
        const double u = std::sqrt(delta) - r;
        const double root = RealCubeRoot(u);
        if (root == 0.0)
            return static_cast<float>(-s);
        return static_cast<float>(root - q / root - s);
    }
    // Delta is negative only when q is, so the square root is real and rho is above zero.
    const double rho = std::sqrt(-q * q * q);
    // Rounding can push the ratio just past 1: acos would give NaN.
    const double ratio = std::max(-1.0, std::min(1.0, -r / rho));
    const double theta = std::acos(ratio);
    const double m = std::pow(rho, 1.0 / 3.0);
    // m equals the square root of -q, so m - q / m is 2m. As theta / 3 lies between 0 and 60
    // degrees, this is the largest of the three roots: t^3 - 7t + 6 = 0, with the roots -3, 1 and
    // 2, gives 2.
    return static_cast<float>((m - q / m) * std::cos(theta / 3.0) - s);
}

// Solves c0 t^2 + c1 t + c2 = 0, taking the root with the positive square root: 1, -3, 2 gives 2,
// not 1. A c0 near zero would blow up the division, so the equation is then treated as linear.
// Without a real root, or with c1 near zero as well, the result is 0.
float SolveQuadratic(float c0, float c1, float c2)
{
    if (std::fabs(c0) >= 1e-5f)
    {
        const float delta = c1 * c1 - 4.0f * c0 * c2;
        return delta < 0.0f ? 0.0f : (std::sqrt(delta) - c1) * (0.5f / c0);
    }
    return std::fabs(c1) > 1e-5f ? -c2 / c1 : 0.0f;
}

}

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                           "e12", "e13", "e20", "e21", "e22", "e23"};
    // Names run row by row: row 1, column 2 is entry 6, "e12".
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    // The brackets belong to the names: each element is transferred as a field of its own, not as
    // part of an array.
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}

template<class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
}

template<class TransferFunction>
void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    // The pairs are copied into a serializable form for reading as well as writing; when reading,
    // the transfer replaces these copies and the map is rebuilt from them below.
    std::vector<StoredSetIndex> stored(m_NonTetrahedralizedProbeSetIndexMap.size());
    for (size_t i = 0; i < stored.size(); ++i)
    {
        stored[i].first = m_NonTetrahedralizedProbeSetIndexMap[i].first;
        stored[i].second = m_NonTetrahedralizedProbeSetIndexMap[i].second;
    }
    transfer.TransferWithTypeString(stored, "m_NonTetrahedralizedProbeSetIndexMap", "map", kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        m_NonTetrahedralizedProbeSetIndexMap.clear();
        for (const StoredSetIndex& entry : stored)
            m_NonTetrahedralizedProbeSetIndexMap.push_back(std::make_pair(entry.first, entry.second));
        // FindNonTetrahedralizedProbeSet does a binary search and needs this order. Being stable,
        // the sort keeps the first stored of two equal hashes in front, and that is the one the
        // search returns.
        std::stable_sort(m_NonTetrahedralizedProbeSetIndexMap.begin(), m_NonTetrahedralizedProbeSetIndexMap.end(),
                         [](const std::pair<Hash128, int32_t>& a, const std::pair<Hash128, int32_t>& b) {
                             return HashLess(a.first, b.first);
                         });
    }
}

LightProbes::LightProbes(MemLabelIdentifier label)
    : NamedObject(label), m_RealtimeProbes(nullptr), m_RealtimeProbeCount(0)
{
}

LightProbes::~LightProbes() {}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    // Checked only after both fields are read, since a refusal empties both.
    if (transfer.IsReading())
        RefuseIfInconsistent();
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
INSTANTIATE_OBJECT_TRANSFER(LightProbes)

std::string LightProbes::Validate(const LightProbeData& data)
{
    // Doubles as the stop flag: the loops run while it is empty, so the first problem found is the
    // one reported. An empty result means the data is consistent.
    char problem[256] = "";
    const size_t positions = data.m_Positions.size();
    const std::vector<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    const int cellCount = static_cast<int>(cells.size());
    bool hasOuterCells = false;
    for (int c = 0; c < cellCount && problem[0] == 0; ++c)
    {
        const Tetrahedron& cell = cells[c];
        // A negative fourth index marks an outer cell with three corners. Indices 4, 7, 9, -1 are
        // thus checked as three probes, and with 9 positions the cell is refused for naming probe
        // 9.
        const int corners = cell.indices[3] < 0 ? 3 : 4;
        hasOuterCells = hasOuterCells || corners == 3;
        for (int i = 0; i < corners && problem[0] == 0; ++i)
        {
            if (cell.indices[i] < 0 || static_cast<size_t>(cell.indices[i]) >= positions)
                snprintf(problem, sizeof(problem), "cell %d names probe %d of %zu", c, cell.indices[i], positions);
        }
        for (int i = 0; i < 4 && problem[0] == 0; ++i)
        {
            // Outer cells need four valid neighbours too, because the walk can leave them in any
            // direction.
            if (cell.neighbors[i] < 0 || cell.neighbors[i] >= cellCount)
                snprintf(problem, sizeof(problem), "cell %d names neighbour %d of %d cells", c, cell.neighbors[i],
                         cellCount);
        }
    }
    // Rays are looked up by the same probe index as positions, so there must be one for each
    // position. Without outer cells they are never read.
    if (problem[0] == 0 && hasOuterCells && data.m_Tetrahedralization.m_HullRays.size() != positions)
        snprintf(problem, sizeof(problem), "%zu hull rays for %zu positions", data.m_Tetrahedralization.m_HullRays.size(),
                 positions);
    return problem;
}

// Replaces inconsistent data with an empty set, after which InterpolateProbe yields zero. SetData,
// in contrast, refuses before assigning and keeps what was there.
void LightProbes::RefuseIfInconsistent()
{
    const std::string problem = Validate(m_Data);
    if (problem.empty())
        return;
    char message[512];
    snprintf(message, sizeof(message), "Light probes '%s' refused: %s.", GetName(), problem.c_str());
    ErrorStringWithContext(message, GetInstanceID());
    m_Data = LightProbeData();
    m_BakedCoefficients.clear();
}

bool LightProbes::SetData(const LightProbeData& data, const std::vector<SphericalHarmonicsL2>& coefficients)
{
    const std::string problem = Validate(data);
    if (!problem.empty())
    {
        char message[512];
        snprintf(message, sizeof(message), "Light probes '%s' refused: %s.", GetName(), problem.c_str());
        ErrorStringWithContext(message, GetInstanceID());
        return false;
    }
    m_Data = data;
    m_BakedCoefficients = coefficients;
    return true;
}

// Replaces the coefficients only; positions and cells stay. A negative count is taken as zero and
// empties the array.
void LightProbes::SetBakedCoefficients(const SphericalHarmonicsL2* probes, int count)
{
    m_BakedCoefficients.assign(probes, probes + std::max(count, 0));
}

void LightProbes::SetRealtimeProbeData(const float* probes, int count)
{
    if (probes == nullptr)
    {
        m_RealtimeProbes = nullptr;
        m_RealtimeProbeCount = 0;
        return;
    }
    // A wrong count is ignored without a message, and the earlier realtime probes stay in use.
    if (count != GetProbeCount())
        return;
    // Only the pointer is kept, so the caller's array must outlive its use here, until it is
    // replaced or cleared with null.
    m_RealtimeProbes = probes;
    m_RealtimeProbeCount = count;
}

void LightProbes::GetProbeSH(int index, float realtimeWeight, SphericalHarmonicsL2& out) const
{
    // An index without baked coefficients contributes zero, and realtime light can still be added
    // on top.
    if (index >= 0 && static_cast<size_t>(index) < m_BakedCoefficients.size())
        out = m_BakedCoefficients[index];
    else
        out.SetZero();
    // Each realtime probe takes 12 floats, so probe 2 starts at float 24. They are widened from L1
    // to L2 before the weighted add.
    if (m_RealtimeProbes != nullptr && index >= 0 && index < m_RealtimeProbeCount)
        out.AddWeighted(SphericalHarmonicsL1ToL2(m_RealtimeProbes + 12 * index), realtimeWeight);
}

void LightProbes::GetProbeSHForShading(int index, float realtimeWeight, SphericalHarmonicsL2& out) const
{
    GetProbeSH(index, realtimeWeight, out);
    // The conversion comes after baked and realtime light are summed, so the sum itself is made in
    // linear space.
    if (GetActiveColorSpace() == 0)
        out.ConvertLinearToGamma();
}

void LightProbes::ComputeOuterCellWeights(const Tetrahedron& cell, const Vector3f& p, float weights[4], float& t) const
{
    const std::vector<Vector3f>& positions = m_Data.m_Positions;
    const std::vector<Vector3f>& rays = m_Data.m_Tetrahedralization.m_HullRays;
    const Vector3f& v0 = positions[cell.indices[0]];
    const Vector3f& v1 = positions[cell.indices[1]];
    const Vector3f& v2 = positions[cell.indices[2]];
    // The sign tells the side of the face and depends on the corner order. With v0 at the origin,
    // v1 = (1,0,0) and v2 = (0,1,0), the point (0,0,-2) gives 2 and belongs outside, while (0,0,3)
    // gives -3.
    const float d = Dot(Cross(v2 - v0, v1 - v0), p - v0);
    t = d;
    if (d < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        // As the only negative weight, this sends the walk in FindTetrahedron across the face
        // through neighbors[3].
        weights[3] = -1.0f;
        return;
    }
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = cell.matrix.Get(k, 0) * p.x + cell.matrix.Get(k, 1) * p.y + cell.matrix.Get(k, 2) * p.z +
               cell.matrix.Get(k, 3);
    // The matrix turns the point into the coefficients of an equation for t, the distance along
    // the rays at which the moved face passes through the point. A fourth index of -1 selects the
    // cubic; other negative values select the quadratic.
    t = cell.indices[3] == -1 ? SolveCubic(c[0], c[1], c[2]) : SolveQuadratic(c[0], c[1], c[2]);
    const Vector3f q0 = v0 + rays[cell.indices[0]] * t;
    const Vector3f q1 = v1 + rays[cell.indices[1]] * t;
    const Vector3f q2 = v2 + rays[cell.indices[2]] * t;
    // The point now lies in the plane of the moved triangle, so its coordinates there serve as the
    // weights of the three hull probes.
    TriangleBarycentric(q0, q1, q2, p, weights);
    weights[3] = 0.0f;
}

void LightProbes::FindTetrahedron(const Vector3f& p, int& hint, float weights[4], float& t) const
{
    const std::vector<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const int count = static_cast<int>(cells.size());
    // A hint from an earlier call may be negative or belong to a larger set of cells; the walk
    // then starts at cell 0.
    if (hint < 0 || hint >= count)
        hint = 0;
    int previous = -1, beforePrevious = -1;
    // Visits at most as many cells as there are, which bounds the walk. When it stops early, the
    // weights can still hold negative values.
    for (int steps = 0; steps < count; ++steps)
    {
        const Tetrahedron& cell = cells[hint];
        if (cell.indices[3] >= 0)
        {
            // For an inner cell the matrix maps the offset from the fourth corner to the first
            // three weights, and the fourth follows because they sum to 1. Here t is left alone;
            // only outer cells write it.
            const Vector3f d = p - m_Data.m_Positions[cell.indices[3]];
            for (int k = 0; k < 3; ++k)
                weights[k] = cell.matrix.Get(k, 0) * d.x + cell.matrix.Get(k, 1) * d.y + cell.matrix.Get(k, 2) * d.z;
            weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
        }
        else
            ComputeOuterCellWeights(cell, p, weights, t);
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Back in the cell of two steps ago, the walk is swinging between two neighbours, as in 3,
        // 5, 3, and would go on doing so. It settles for the current cell.
        if (hint == beforePrevious)
            return;
        // Out of steps: the weights returned must stay those of the cell returned.
        if (steps + 1 == count)
            return;
        int next;
        // Leaves through the neighbour belonging to the smallest weight. Weights 0.5, -0.2, 0.4,
        // 0.3 lead to neighbors[1]; on a tie the later one is taken.
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            next = cell.neighbors[0];
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            next = cell.neighbors[1];
        else if (weights[2] < weights[3])
            next = cell.neighbors[2];
        else
            next = cell.neighbors[3];
        // Loaded data is checked, but stop rather than step outside the cells.
        if (next < 0 || next >= count)
            return;
        beforePrevious = previous;
        previous = hint;
        hint = next;
    }
}

// The hint is both input and output: passing back the cell found last time keeps the walk short
// for a point that moved little.
void LightProbes::InterpolateProbe(const Vector3f& p, float realtimeWeight, int& hint, float weights[4], float& t,
                                   SphericalHarmonicsL2& out) const
{
    out.SetZero();
    t = 0.0f;
    if (GetCellCount() == 0 || GetProbeCount() == 0)
    {
        // The next call treats -1 as no hint and starts at cell 0.
        hint = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    FindTetrahedron(p, hint, weights, t);
    if (hint < 0 || hint >= GetCellCount())
        return;
    const Tetrahedron& cell = m_Data.m_Tetrahedralization.m_Tetrahedra[hint];
    const int corners = cell.indices[3] < 0 ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        SphericalHarmonicsL2 probe;
        // Uses GetProbeSH rather than GetProbeSHForShading so that the blend is made in linear
        // space and converted once, below.
        GetProbeSH(cell.indices[i], realtimeWeight, probe);
        out.AddWeighted(probe, weights[i]);
    }
    if (GetActiveColorSpace() == 0)
        out.ConvertLinearToGamma();
}

bool LightProbes::SetProbeSets(const std::vector<ProbeSetIndex>& sets)
{
    for (const ProbeSetIndex& set : sets)
    {
        // Written as a subtraction because offset plus size could overflow. With 10 probes, a set
        // of 4 may start at 6 at the latest. Every set is checked before anything is assigned, so
        // a refusal changes nothing.
        if (set.m_Offset < 0 || set.m_Size < 0 || set.m_Offset > GetProbeCount() - set.m_Size)
            return false;
    }
    m_Data.m_ProbeSets = sets;
    RebuildProbeSetLookup();
    return true;
}

// The lookup holds copies of the sets, sorted by hash for FindProbeSetOffset. Of sets with equal
// hashes, the stable sort keeps the earliest in front, where the search finds it.
void LightProbes::RebuildProbeSetLookup()
{
    m_ProbeSetLookup.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetLookup.push_back(std::make_pair(set.m_Hash, set));
    std::stable_sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
                     [](const std::pair<Hash128, ProbeSetIndex>& a, const std::pair<Hash128, ProbeSetIndex>& b) {
                         return HashLess(a.first, b.first);
                     });
}

int LightProbes::FindProbeSetOffset(const Hash128& hash) const
{
    auto it = std::lower_bound(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), hash,
                               [](const std::pair<Hash128, ProbeSetIndex>& e, const Hash128& h) { return HashLess(e.first, h); });
    // lower_bound returns the first entry not below the hash, which may be a different one, hence
    // the comparison.
    return it != m_ProbeSetLookup.end() && it->first == hash ? it->second.m_Offset : -1;
}

void LightProbes::FindNonTetrahedralizedProbeSet(const Hash128& hash, int& offset, int& size) const
{
    offset = -1;
    size = 0;
    const auto& map = m_Data.m_NonTetrahedralizedProbeSetIndexMap;
    auto it = std::lower_bound(map.begin(), map.end(), hash,
                               [](const std::pair<Hash128, int32_t>& e, const Hash128& h) { return HashLess(e.first, h); });
    // The map's value is an index into m_ProbeSets, not a probe offset. Validate does not cover
    // it, so it is range-checked here; a bad one gives the same -1 and 0 as an unknown hash.
    if (it == map.end() || it->first != hash || it->second < 0 ||
        static_cast<size_t>(it->second) >= m_Data.m_ProbeSets.size())
        return;
    offset = m_Data.m_ProbeSets[it->second].m_Offset;
    size = m_Data.m_ProbeSets[it->second].m_Size;
}

void RegisterClass_LightProbes()
{
    // The base class has to be registered before the class derived from it, and the check avoids
    // registering it twice.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_LightProbes, ClassID_NamedObject, "LightProbes", sizeof(LightProbes),
                          &LightProbesFactory, false, false);
}
