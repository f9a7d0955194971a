/*
 * Reads light probes from an asset source and derives the linked cells that cover the space inside
 * and outside their hull. ReadLightProbesSource parses the lists, has BuildProbeCells derive the
 * geometry, and fills the probes once the counts and the validation agree. BuildProbeCells works
 * in passes that need their order: inner cells and their faces, then neighbour links and hull
 * rays, then outer cells built from the finished rays, then the links back inwards. Inner cells
 * keep the source's order and outer cells follow in hull order, which lets an outer cell's index
 * be used before the cell exists.
 */
#include "Tools/DataBuilder/Baking/LightProbeSources.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Runtime/Lighting/LightProbes.h"

namespace
{
typedef std::array<int, 3> FaceKey; // sorted probe indices

// One tetrahedron's hold on a face. The corner doubles as the neighbour slot: neighbors[k] is the
// cell across the face opposite corner k.
struct FaceUse
{
    int cell;
    int corner; // the corner the face lies opposite
};

// Sorting makes two tetrahedra that list a shared face differently meet at one key: (7, 2, 5) and
// (5, 7, 2) both give {2, 5, 7}.
FaceKey KeyOf(int a, int b, int c)
{
    FaceKey key = {a, b, c};
    std::sort(key.begin(), key.end());
    return key;
}

// The three corners of the face opposite corner k, in cell order.
void FaceCorners(const std::array<int, 4>& cell, int k, int out[3])
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != k)
            out[n++] = cell[i];
}

// (w0, w1, w2) = M (p - v3): the inverse of the columns v0 - v3, v1 - v3, v2 - v3.
bool InnerMatrix(const Vector3f v[4], Matrix3x4f& out)
{
    const Vector3f a = v[0] - v[3], b = v[1] - v[3], c = v[2] - v[3];
    // Six times the signed volume, so the test below is an absolute size limit: three
    // perpendicular edges of 0.00005 give 1.25e-13 and count as flat.
    const float det = Dot(a, Cross(b, c));
    if (std::fabs(det) < 1e-12f)
        return false;
    // Row 0 is perpendicular to b and c and scaled to give 1 along a, so w0 is 1 at v0 and 0 at
    // the other corners; the other rows follow by rotation. The fourth weight is 1 - w0 - w1 - w2.
    const Vector3f rows[3] = {Cross(b, c) / det, Cross(c, a) / det, Cross(a, b) / det};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            out.Get(r, k) = rows[r][k];
    return true;
}

// p lies in the plane of (vi + t ri) where det(q1 - q0, q2 - q0, p - q0) = 0:
// A.(p - v0) + t (B.(p - v0) - A.r0) + t^2 (C.(p - v0) - B.r0) - t^3 C.r0.
// Each coefficient is linear in p: row k of the matrix holds it.
void OuterMatrix(const Vector3f v[3], const Vector3f r[3], Tetrahedron& cell)
{
    // The face slides out along its corner rays, and t tells how far it has to go to reach p. Take
    // the face (0,0,0), (1,0,0), (0,1,0) with three rays of (0,0,-1): A is (0,0,1), B and C
    // vanish, and the equation shrinks to z + t = 0, so a point at z = -2 gives t = 2.
    const Vector3f e1 = v[1] - v[0], e2 = v[2] - v[0];
    const Vector3f d1 = r[1] - r[0], d2 = r[2] - r[0];
    const Vector3f A = Cross(e1, e2), B = Cross(e1, d2) + Cross(d1, e2), C = Cross(d1, d2);
    // Coefficients of t^0, t^1, t^2 as (vector . p + constant).
    const Vector3f linear[3] = {A, B, C};
    const float constant[3] = {-Dot(A, v[0]), -Dot(B, v[0]) - Dot(A, r[0]), -Dot(C, v[0]) - Dot(B, r[0])};
    const float cubic = -Dot(C, r[0]);
    // Rays that are alike make C vanish, and dividing by a cubic coefficient near zero would blow
    // up the rest, so such a cell keeps its coefficients unscaled.
    const bool isCubic = std::fabs(cubic) > 1e-6f;
    // An outer cell has no fourth probe, so the slot tells which polynomial the matrix holds: -1
    // for the cubic, -2 for the quadratic.
    cell.indices[3] = isCubic ? -1 : -2;
    // Cubic, monic: t^3 + c0 t^2 + c1 t + c2; quadratic: c0 t^2 + c1 t + c2.
    const float scale = isCubic ? 1.0f / cubic : 1.0f;
    for (int k = 0; k < 3; ++k)
    {
        const int power = 2 - k; // row k holds the coefficient of t^(2 - k)
        for (int j = 0; j < 3; ++j)
            cell.matrix.Get(k, j) = linear[power][j] * scale;
        cell.matrix.Get(k, 3) = constant[power] * scale;
    }
}

bool ReadVector(const SourceValue& value, Vector3f& out)
{
    if (!value.is_array() || value.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        if (!value[i].is_number() || !std::isfinite(value[i].get<double>()))
            return false;
        out[i] = value[i].get<float>();
    }
    return true;
}
}

bool BuildProbeCells(const std::vector<Vector3f>& positions, const std::vector<std::array<int, 4> >& tetrahedra,
                     LightProbeData& out, std::string& problem)
{
    const int probeCount = static_cast<int>(positions.size());
    // Refers into `out`, so a false return can leave `out` partly filled.
    std::vector<Tetrahedron>& cells = out.m_Tetrahedralization.m_Tetrahedra;
    cells.clear();
    out.m_Positions = positions;
    // Faces by their probes: one use makes a hull face, two uses an inner one. The map's sorted
    // order also fixes the order in which hull faces, and so outer cells, are numbered.
    std::map<FaceKey, std::vector<FaceUse> > faces;
    for (size_t c = 0; c < tetrahedra.size(); ++c)
    {
        Tetrahedron cell;
        Vector3f v[4];
        for (int i = 0; i < 4; ++i)
        {
            const int index = tetrahedra[c][i];
            // Must come before the index is used to read `positions`.
            if (index < 0 || index >= probeCount)
            {
                problem = "tetrahedron " + std::to_string(c) + " names probe " + std::to_string(index) + " of " +
                          std::to_string(probeCount);
                return false;
            }
            cell.indices[i] = index;
            v[i] = positions[index];
        }
        if (!InnerMatrix(v, cell.matrix))
        {
            problem = "tetrahedron " + std::to_string(c) + " is flat";
            return false;
        }
        for (int k = 0; k < 4; ++k)
        {
            int corners[3];
            FaceCorners(tetrahedra[c], k, corners);
            std::vector<FaceUse>& uses = faces[KeyOf(corners[0], corners[1], corners[2])];
            uses.push_back(FaceUse{static_cast<int>(c), k});
            if (uses.size() > 2)
            {
                problem = "a face of tetrahedron " + std::to_string(c) + " belongs to more than two tetrahedra";
                return false;
            }
        }
        // One cell per tetrahedron, so cell c is tetrahedron c; the hull pass uses one index for
        // both arrays.
        cells.push_back(cell);
    }

    // Hull faces: used once. Each becomes an outer cell, wound so that its
    // normal (v1 - v0) x (v2 - v0) points inwards.
    struct HullFace
    {
        int cell;  // the outer cell
        int corners[3];
        Vector3f outward;
    };
    std::vector<HullFace> hull;
    // Probes inside the hull get no normal added and keep a zero ray.
    std::vector<Vector3f> rays(positions.size(), Vector3f(0.0f, 0.0f, 0.0f));
    for (const auto& face : faces)
    {
        const FaceUse* uses = face.second.data();
        if (face.second.size() == 2)
        {
            // Tetrahedra {0,1,2,3} and {1,2,3,4} share {1,2,3}, opposite corner 0 of the first and
            // corner 3 of the second: cell 0 gets neighbors[0] = 1 and cell 1 gets neighbors[3] =
            // 0.
            cells[uses[0].cell].neighbors[uses[0].corner] = uses[1].cell;
            cells[uses[1].cell].neighbors[uses[1].corner] = uses[0].cell;
            continue;
        }
        HullFace h;
        FaceCorners(tetrahedra[uses[0].cell], uses[0].corner, h.corners);
        const Vector3f opposite = positions[tetrahedra[uses[0].cell][uses[0].corner]];
        const Vector3f& v0 = positions[h.corners[0]];
        Vector3f normal = Cross(positions[h.corners[1]] - v0, positions[h.corners[2]] - v0);
        // The opposite corner lies on the inner side, so a negative dot means the normal points
        // out. Swapping two corners reverses the winding, and the normal is negated with it to
        // keep the two in step.
        if (Dot(normal, opposite - v0) < 0.0f)
        {
            std::swap(h.corners[1], h.corners[2]);
            normal = -normal;
        }
        h.outward = Normalize(-normal);
        // `cells` does not grow in this loop, so this is where the face's outer cell will land:
        // with 5 inner cells the third hull face gets 5 + 2 = 7. The later loop has to push one
        // cell per hull face in the same order.
        h.cell = static_cast<int>(cells.size() + hull.size());
        cells[uses[0].cell].neighbors[uses[0].corner] = h.cell;
        // Unit normals are added, so a large face turns the ray no more than a small one.
        for (int i = 0; i < 3; ++i)
            rays[h.corners[i]] = rays[h.corners[i]] + h.outward;
        hull.push_back(h);
    }
    // A zero sum, from an inner probe or from normals that cancel out, has no direction to
    // normalise and stays zero.
    for (Vector3f& ray : rays)
        if (SqrMagnitude(ray) > 0.0f)
            ray = Normalize(ray);

    // Outer cells across each hull edge: the other hull face holding the edge.
    std::map<std::pair<int, int>, std::vector<int> > edges;
    for (size_t f = 0; f < hull.size(); ++f)
        for (int i = 0; i < 3; ++i)
        {
            // The edge opposite corner i, stored with its smaller index first so that both faces
            // find the same entry.
            const int a = hull[f].corners[(i + 1) % 3], b = hull[f].corners[(i + 2) % 3];
            edges[std::make_pair(std::min(a, b), std::max(a, b))].push_back(static_cast<int>(f));
        }
    for (size_t f = 0; f < hull.size(); ++f)
    {
        const HullFace& h = hull[f];
        Tetrahedron cell;
        Vector3f v[3], r[3];
        for (int i = 0; i < 3; ++i)
        {
            cell.indices[i] = h.corners[i];
            v[i] = positions[h.corners[i]];
            r[i] = rays[h.corners[i]];
        }
        OuterMatrix(v, r, cell);
        // Placeholder for the way inwards, which the last pass fills in.
        cell.neighbors[3] = -1;
        for (int i = 0; i < 3; ++i)
        {
            const int a = h.corners[(i + 1) % 3], b = h.corners[(i + 2) % 3];
            const std::vector<int>& sharing = edges[std::make_pair(std::min(a, b), std::max(a, b))];
            // The cell names itself until another hull face with this edge is found.
            cell.neighbors[i] = h.cell;
            for (int other : sharing)
                if (other != static_cast<int>(f))
                    cell.neighbors[i] = hull[other].cell;
        }
        cells.push_back(cell);
    }
    // Each outer cell leads inwards to the inner cell of its face.
    for (const auto& face : faces)
        if (face.second.size() == 1)
        {
            const FaceUse& use = face.second[0];
            // The inner cell's slot already holds its outer cell's index, so following it and
            // writing back closes the link both ways. This has to wait until the outer cells are
            // pushed, as the index lies past the end before that.
            cells[cells[use.cell].neighbors[use.corner]].neighbors[3] = use.cell;
        }
    out.m_Tetrahedralization.m_HullRays = rays;
    return true;
}

bool ReadLightProbesSource(const SourceValue& source, LightProbes& probes, std::string& problem)
{
    if (!source.is_object())
    {
        problem = "\"probes\" expects an object";
        return false;
    }
    // A missing key just leaves its list empty, so a misspelt one would go unnoticed if unknown
    // keys were not refused.
    for (auto it = source.begin(); it != source.end(); ++it)
        if (it.key() != "positions" && it.key() != "tetrahedra" && it.key() != "coefficients")
        {
            problem = "\"probes\" has no key \"" + it.key() + "\"";
            return false;
        }
    std::vector<Vector3f> positions;
    std::vector<std::array<int, 4> > tetrahedra;
    std::vector<SphericalHarmonicsL2> coefficients;
    SourceValue::const_iterator it = source.find("positions");
    if (it != source.end())
    {
        if (!it->is_array())
        {
            problem = "\"positions\" expects a list";
            return false;
        }
        for (const SourceValue& p : *it)
        {
            Vector3f v;
            if (!ReadVector(p, v))
            {
                problem = "\"positions\" expects lists of three finite numbers";
                return false;
            }
            positions.push_back(v);
        }
    }
    it = source.find("tetrahedra");
    if (it != source.end())
    {
        if (!it->is_array())
        {
            problem = "\"tetrahedra\" expects a list";
            return false;
        }
        for (const SourceValue& t : *it)
        {
            std::array<int, 4> cell;
            if (!t.is_array() || t.size() != 4)
            {
                problem = "\"tetrahedra\" expects lists of four probe indices";
                return false;
            }
            for (int i = 0; i < 4; ++i)
            {
                // Checks the type alone; BuildProbeCells checks the range against the number of
                // positions.
                if (!t[i].is_number_integer())
                {
                    problem = "\"tetrahedra\" expects lists of four probe indices";
                    return false;
                }
                cell[i] = t[i].get<int>();
            }
            tetrahedra.push_back(cell);
        }
    }
    it = source.find("coefficients");
    if (it != source.end())
    {
        if (!it->is_array())
        {
            problem = "\"coefficients\" expects a list";
            return false;
        }
        for (const SourceValue& c : *it)
        {
            SphericalHarmonicsL2 sh;
            if (!c.is_array() || c.size() != SphericalHarmonicsL2::kFloatCount)
            {
                problem = "\"coefficients\" expects lists of 27 numbers";
                return false;
            }
            for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            {
                if (!c[i].is_number() || !std::isfinite(c[i].get<double>()))
                {
                    problem = "\"coefficients\" expects lists of 27 numbers";
                    return false;
                }
                sh.sh[i] = c[i].get<float>();
            }
            coefficients.push_back(sh);
        }
    }
    LightProbeData data;
    if (!BuildProbeCells(positions, tetrahedra, data, problem))
        return false;
    // The player reads missing probes as black; in a source that is a slip.
    if (coefficients.size() != positions.size())
    {
        problem = std::to_string(coefficients.size()) + " probe coefficients for " + std::to_string(positions.size()) +
                  " positions";
        return false;
    }
    // An empty text means the data passed.
    problem = LightProbes::Validate(data);
    if (!problem.empty())
        return false;
    // `probes` is first changed here, so the refusals above leave it as it was.
    return probes.SetData(data, coefficients);
}
