#include "Platform/OcclusionKit/OcclusionKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace OcclusionKit
{
namespace
{
const char kMagic[4] = {'O', 'V', 'O', 'C'};
const size_t kHeaderSize = 4 + 4 * 4;
const size_t kBoxSize = 6 * 4;
const size_t kPortalSize = kBoxSize + 3 * 4;
const size_t kObjectSize = kBoxSize + 4;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits = 0;
    memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

void PutBox(std::vector<uint8_t>& out, const Box& box)
{
    for (float v : box.min)
        PutFloat(out, v);
    for (float v : box.max)
        PutFloat(out, v);
}

// Reads forward through a block whose size was checked against the counts.
struct Reader
{
    const uint8_t* p;
    uint32_t U32()
    {
        const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        p += 4;
        return v;
    }
    int I32() { return static_cast<int>(U32()); }
    float Float()
    {
        const uint32_t bits = U32();
        float v = 0.0f;
        memcpy(&v, &bits, sizeof(v));
        return v;
    }
    Box ReadBox()
    {
        Box box;
        for (float& v : box.min)
            v = Float();
        for (float& v : box.max)
            v = Float();
        return box;
    }
};

bool IsSoundBox(const Box& box)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(box.min[i]) || !std::isfinite(box.max[i]) || box.min[i] > box.max[i])
            return false;
    return true;
}

bool Overlap(const Box& a, const Box& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i])
            return false;
    return true;
}

bool Contains(const Box& box, const float p[3])
{
    for (int i = 0; i < 3; ++i)
        if (p[i] < box.min[i] || p[i] > box.max[i])
            return false;
    return true;
}

bool InsidePlanes(const Box& box, const float* planes, size_t planeCount)
{
    for (size_t i = 0; i < planeCount; ++i)
    {
        const float* n = planes + 4 * i;
        float d = n[3];
        for (int a = 0; a < 3; ++a)
            d += n[a] * (n[a] >= 0.0f ? box.max[a] : box.min[a]);
        if (d < 0.0f)
            return false;
    }
    return true;
}

const Rect kFullScreen = {-1.0f, -1.0f, 1.0f, 1.0f};

// The screen rectangle a box covers; the whole screen when a corner lies at
// or behind the camera's plane (the projection of such a corner is not a
// bound of anything).
Rect ScreenRect(const float m[16], const Box& box)
{
    Rect r = {1e30f, 1e30f, -1e30f, -1e30f};
    for (int corner = 0; corner < 8; ++corner)
    {
        const float x = (corner & 1) ? box.max[0] : box.min[0];
        const float y = (corner & 2) ? box.max[1] : box.min[1];
        const float z = (corner & 4) ? box.max[2] : box.min[2];
        const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (!(cw > 1e-5f))
            return kFullScreen;
        r.x0 = std::min(r.x0, cx / cw);
        r.y0 = std::min(r.y0, cy / cw);
        r.x1 = std::max(r.x1, cx / cw);
        r.y1 = std::max(r.y1, cy / cw);
    }
    return Rect{std::max(r.x0, -1.0f), std::max(r.y0, -1.0f), std::min(r.x1, 1.0f), std::min(r.y1, 1.0f)};
}

Rect Intersect(const Rect& a, const Rect& b)
{
    return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool Touches(const Rect& a, const Rect& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool Holds(const Rect& outer, const Rect& inner)
{
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}
} // namespace

std::vector<uint8_t> Write(const Description& d)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(d.cells.size()));
    PutU32(out, static_cast<uint32_t>(d.portals.size()));
    PutU32(out, static_cast<uint32_t>(d.objects.size()));
    for (const Box& cell : d.cells)
        PutBox(out, cell);
    for (const PortalDesc& portal : d.portals)
    {
        PutBox(out, portal.box);
        PutU32(out, static_cast<uint32_t>(portal.cellA));
        PutU32(out, static_cast<uint32_t>(portal.cellB));
        PutU32(out, static_cast<uint32_t>(portal.userID));
    }
    for (const ObjectDesc& object : d.objects)
    {
        PutBox(out, object.box);
        PutU32(out, static_cast<uint32_t>(object.userID));
    }
    return out;
}

Data* Data::Load(const uint8_t* bytes, size_t size, LoadStatus& status, std::string& error)
{
    status = kDamaged;
    if (bytes == nullptr || size < 8)
    {
        error = "the block ends before its header (" + std::to_string(size) + " bytes)";
        status = bytes != nullptr && size >= 4 && memcmp(bytes, kMagic, 4) != 0 ? kOtherFormat : kDamaged;
        return nullptr;
    }
    Reader in{bytes + 4};
    const uint32_t version = in.U32();
    if (memcmp(bytes, kMagic, 4) != 0 || version != kVersion)
    {
        status = kOtherFormat;
        error = "not occlusion data of version " + std::to_string(kVersion);
        return nullptr;
    }
    if (size < kHeaderSize)
    {
        error = "the block ends before its header (" + std::to_string(size) + " bytes)";
        return nullptr;
    }
    const uint64_t cells = in.U32(), portals = in.U32(), objects = in.U32();
    const uint64_t needed = kHeaderSize + cells * kBoxSize + portals * kPortalSize + objects * kObjectSize;
    if (needed != size)
    {
        error = "its counts (" + std::to_string(cells) + " cells, " + std::to_string(portals) + " portals, " +
                std::to_string(objects) + " objects) need " + std::to_string(needed) + " bytes, the block has " +
                std::to_string(size);
        return nullptr;
    }
    Data* data = new Data();
    Description& d = data->m_Description;
    d.cells.resize(cells);
    d.portals.resize(portals);
    d.objects.resize(objects);
    for (Box& cell : d.cells)
        cell = in.ReadBox();
    for (PortalDesc& portal : d.portals)
    {
        portal.box = in.ReadBox();
        portal.cellA = in.I32();
        portal.cellB = in.I32();
        portal.userID = in.I32();
    }
    for (ObjectDesc& object : d.objects)
    {
        object.box = in.ReadBox();
        object.userID = in.I32();
    }
    for (size_t i = 0; i < d.cells.size() && error.empty(); ++i)
        if (!IsSoundBox(d.cells[i]))
            error = "cell " + std::to_string(i) + " is not a box";
    for (size_t i = 0; i < d.portals.size() && error.empty(); ++i)
    {
        const PortalDesc& p = d.portals[i];
        if (!IsSoundBox(p.box))
            error = "portal " + std::to_string(i) + " is not a box";
        else if (p.cellA < 0 || p.cellB < 0 || uint64_t(p.cellA) >= cells || uint64_t(p.cellB) >= cells)
            error = "portal " + std::to_string(i) + " joins a cell past the " + std::to_string(cells) + " cells";
    }
    for (size_t i = 0; i < d.objects.size() && error.empty(); ++i)
        if (!IsSoundBox(d.objects[i].box))
            error = "object " + std::to_string(i) + " is not a box";
    if (!error.empty())
    {
        delete data;
        return nullptr;
    }
    data->m_Bytes.assign(bytes, bytes + size);
    data->m_CellPortals.resize(d.cells.size());
    for (size_t i = 0; i < d.portals.size(); ++i)
    {
        data->m_CellPortals[static_cast<size_t>(d.portals[i].cellA)].push_back(static_cast<int>(i));
        if (d.portals[i].cellB != d.portals[i].cellA)
            data->m_CellPortals[static_cast<size_t>(d.portals[i].cellB)].push_back(static_cast<int>(i));
    }
    data->m_ObjectCells.resize(d.objects.size());
    for (size_t o = 0; o < d.objects.size(); ++o)
        for (size_t c = 0; c < d.cells.size(); ++c)
            if (Overlap(d.objects[o].box, d.cells[c]))
                data->m_ObjectCells[o].push_back(static_cast<int>(c));
    status = kLoaded;
    return data;
}

int Data::GetObjectUserID(int index) const
{
    return index >= 0 && index < GetObjectCount() ? m_Description.objects[static_cast<size_t>(index)].userID : -1;
}

int Data::GetPortalUserID(int index) const
{
    return index >= 0 && index < GetPortalCount() ? m_Description.portals[static_cast<size_t>(index)].userID : -1;
}

int Visibility::GetVisibleCellCount() const
{
    return m_Valid ? static_cast<int>(std::count(m_CellVisible.begin(), m_CellVisible.end(), 1)) : 0;
}

int QueryVisibility(const Data& data, const GateStates* gates, const View& view, Visibility& out)
{
    const Description& d = data.GetDescription();
    const size_t cellCount = d.cells.size();
    out.m_Valid = false;
    out.m_CellVisible.assign(cellCount, 0);
    out.m_CellRects.assign(cellCount, Rect{0, 0, 0, 0});
    out.m_Planes.assign(&view.planes[0][0], &view.planes[0][0] + 4 * std::max(0, view.planeCount));
    memcpy(out.m_WorldToClip, view.worldToClip, sizeof(out.m_WorldToClip));

    std::deque<int> open;
    for (size_t c = 0; c < cellCount; ++c)
    {
        if (!Contains(d.cells[c], view.position))
            continue;
        out.m_CellVisible[c] = 1;
        out.m_CellRects[c] = kFullScreen;
        open.push_back(static_cast<int>(c));
    }
    if (open.empty())
        return kQueryOutsideCells;

    // A cell is looked at again only when the screen part it shows through
    // grew; a bound keeps rings of portals from running on.
    size_t budget = 4 * (cellCount + d.portals.size()) + 16;
    while (!open.empty() && budget-- > 0)
    {
        const int cell = open.front();
        open.pop_front();
        const Rect through = out.m_CellRects[static_cast<size_t>(cell)];
        for (int p : data.GetCellPortals(cell))
        {
            if (gates != nullptr && p < gates->GetCount() && !gates->IsOpen(p))
                continue;
            const PortalDesc& portal = d.portals[static_cast<size_t>(p)];
            if (!InsidePlanes(portal.box, out.m_Planes.data(), out.m_Planes.size() / 4))
                continue;
            const Rect seen = Intersect(through, ScreenRect(out.m_WorldToClip, portal.box));
            // A portal seen edge-on still leads on: only a gap in between stops.
            if (seen.x0 > seen.x1 || seen.y0 > seen.y1)
                continue;
            const size_t next = static_cast<size_t>(portal.cellA == cell ? portal.cellB : portal.cellA);
            Rect& rect = out.m_CellRects[next];
            if (out.m_CellVisible[next] && Holds(rect, seen))
                continue;
            rect = out.m_CellVisible[next] ? Rect{std::min(rect.x0, seen.x0), std::min(rect.y0, seen.y0),
                                                  std::max(rect.x1, seen.x1), std::max(rect.y1, seen.y1)}
                                           : seen;
            out.m_CellVisible[next] = 1;
            open.push_back(static_cast<int>(next));
        }
    }
    out.m_Valid = true;
    return kQueryDone;
}

// Whether the box's screen rectangle meets that of a visible cell it lies in.
bool ShowsThroughCells(const Visibility& v, const Box& box, const std::vector<int>& cells)
{
    const Rect rect = ScreenRect(v.m_WorldToClip, box);
    for (int c : cells)
        if (v.m_CellVisible[static_cast<size_t>(c)] && Touches(rect, v.m_CellRects[static_cast<size_t>(c)]))
            return true;
    return false;
}

bool IsBoxVisible(const Data& data, const Visibility& v, const Box& box)
{
    if (!v.m_Valid)
        return true;
    if (!InsidePlanes(box, v.m_Planes.data(), v.m_Planes.size() / 4))
        return false;
    std::vector<int> cells;
    const Description& d = data.GetDescription();
    for (size_t c = 0; c < d.cells.size(); ++c)
        if (Overlap(box, d.cells[c]))
            cells.push_back(static_cast<int>(c));
    return cells.empty() || ShowsThroughCells(v, box, cells);
}

bool IsObjectVisible(const Data& data, const Visibility& v, int objectIndex)
{
    if (!v.m_Valid)
        return true;
    if (objectIndex < 0 || objectIndex >= data.GetObjectCount())
        return false;
    const Box& box = data.GetDescription().objects[static_cast<size_t>(objectIndex)].box;
    if (!InsidePlanes(box, v.m_Planes.data(), v.m_Planes.size() / 4))
        return false;
    const std::vector<int>& cells = data.GetObjectCells(objectIndex);
    return cells.empty() || ShowsThroughCells(v, box, cells);
}
int QueryShadowCasters(const Data& data, const Visibility& v, const float towardsLight[3], const Box* receivers,
                       int receiverCount, ShadowBuffer& out)
{
    out.m_Valid = false;
    out.m_Targets.clear();
    const float length =
        std::sqrt(towardsLight[0] * towardsLight[0] + towardsLight[1] * towardsLight[1] + towardsLight[2] * towardsLight[2]);
    if (!v.m_Valid || !(length > 1e-6f) || v.m_CellVisible.size() != data.GetDescription().cells.size())
        return kQueryOutsideCells;
    for (int i = 0; i < 3; ++i)
        out.m_Travel[i] = -towardsLight[i] / length;
    const Description& d = data.GetDescription();
    for (size_t c = 0; c < d.cells.size(); ++c)
        if (v.m_CellVisible[c])
            out.m_Targets.push_back(d.cells[c]);
    for (int r = 0; r < receiverCount; ++r)
        out.m_Targets.push_back(receivers[r]);
    out.m_Valid = true;
    return kQueryDone;
}

bool IsCasterVisible(const ShadowBuffer& buffer, const Box& caster)
{
    if (!buffer.m_Valid)
        return true;
    float centre[3], extent[3];
    for (int i = 0; i < 3; ++i)
    {
        centre[i] = 0.5f * (caster.min[i] + caster.max[i]);
        extent[i] = 0.5f * (caster.max[i] - caster.min[i]);
    }
    // The swept box meets a target when the ray from its centre along the
    // travel (t >= 0) meets the target grown by the box's extent.
    for (const Box& target : buffer.m_Targets)
    {
        float near = 0.0f, far = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3 && near <= far; ++i)
        {
            const float lo = target.min[i] - extent[i], hi = target.max[i] + extent[i];
            const float dir = buffer.m_Travel[i];
            if (std::fabs(dir) < 1e-12f)
            {
                if (centre[i] < lo || centre[i] > hi)
                    far = -1.0f;
                continue;
            }
            float t0 = (lo - centre[i]) / dir, t1 = (hi - centre[i]) / dir;
            if (t0 > t1)
                std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
        }
        if (near <= far)
            return true;
    }
    return false;
}
} // namespace OcclusionKit
