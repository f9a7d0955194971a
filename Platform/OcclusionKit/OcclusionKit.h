#pragma once
// Our occlusion kit: a level is a set of cells (boxes cameras stand in)
// joined by portals (boxes that open a passage between two cells), plus the
// static objects the level was built with. Walls are whatever lies between
// cells without a portal. A camera inside a cell sees into a neighbour only
// through an open portal that shows on screen, and only through the part of
// the screen that portal covers; an object is visible when it lies in a
// visible cell and shows through that cell's part of the screen.
//
// The stored form ("OVOC", version 1, little-endian):
//   magic[4], version u32, cell count u32, portal count u32, object count u32,
//   cells:   count x {min xyz, max xyz} (floats)
//   portals: count x {min xyz, max xyz, cell A i32, cell B i32, user ID i32}
//   objects: count x {min xyz, max xyz, user ID i32}
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OcclusionKit
{
struct Box
{
    float min[3];
    float max[3];
};

struct PortalDesc
{
    Box box;
    int cellA;
    int cellB;
    int userID; // the level's index of the portal component
};

struct ObjectDesc
{
    Box box;
    int userID; // the level's index of the renderer
};

struct Description
{
    std::vector<Box> cells;
    std::vector<PortalDesc> portals;
    std::vector<ObjectDesc> objects;
};

const uint32_t kVersion = 1;

// The stored form of a description.
std::vector<uint8_t> Write(const Description& description);

enum LoadStatus
{
    kLoaded = 0,
    kOtherFormat, // not our magic, or another version
    kDamaged      // truncated, counts past the block, bad cells or values
};

// A loaded copy of stored data, checked whole before use.
class Data
{
public:
    // Null with the status (and what is wrong) for data that cannot be used.
    static Data* Load(const uint8_t* bytes, size_t size, LoadStatus& status, std::string& error);

    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    int GetCellCount() const { return static_cast<int>(m_Description.cells.size()); }
    int GetPortalCount() const { return static_cast<int>(m_Description.portals.size()); }
    int GetObjectCount() const { return static_cast<int>(m_Description.objects.size()); }
    int GetObjectUserID(int index) const;
    int GetPortalUserID(int index) const;
    const Description& GetDescription() const { return m_Description; }
    // The portals of each cell, and the cells each object overlaps.
    const std::vector<int>& GetCellPortals(int cell) const { return m_CellPortals[static_cast<size_t>(cell)]; }
    const std::vector<int>& GetObjectCells(int object) const { return m_ObjectCells[static_cast<size_t>(object)]; }

private:
    Data() {}
    std::vector<uint8_t> m_Bytes;
    Description m_Description;
    std::vector<std::vector<int>> m_CellPortals;
    std::vector<std::vector<int>> m_ObjectCells;
};

// Gate states: bit i of word i / 32 set while portal i is open.
class GateStates
{
public:
    explicit GateStates(int portalCount) : m_Count(portalCount), m_Words(static_cast<size_t>((portalCount + 31) / 32), ~0u) {}
    int GetCount() const { return m_Count; }
    bool IsOpen(int index) const { return (m_Words[static_cast<size_t>(index) / 32] >> (index % 32)) & 1u; }
    void SetOpen(int index, bool open)
    {
        const uint32_t bit = 1u << (index % 32);
        uint32_t& word = m_Words[static_cast<size_t>(index) / 32];
        word = open ? (word | bit) : (word & ~bit);
    }

private:
    int m_Count;
    std::vector<uint32_t> m_Words;
};

// What a query looks from: culling planes (a x + b y + c z + d >= 0 inside),
// the world-to-clip matrix (column-major) and the camera's position.
struct View
{
    const float (*planes)[4];
    int planeCount;
    float worldToClip[16];
    float position[3];
};

class ShadowBuffer;

// A screen rectangle in normalised device coordinates.
struct Rect
{
    float x0, y0, x1, y1;
};

// One query's answer: which cells show and through which part of the screen.
class Visibility
{
public:
    bool IsValid() const { return m_Valid; }
    bool IsCellVisible(int cell) const { return m_Valid && m_CellVisible[static_cast<size_t>(cell)] != 0; }
    const Rect& GetCellRect(int cell) const { return m_CellRects[static_cast<size_t>(cell)]; }
    int GetVisibleCellCount() const;

private:
    friend int QueryVisibility(const Data&, const GateStates*, const View&, Visibility&);
    friend bool IsBoxVisible(const Data&, const Visibility&, const Box&);
    friend bool IsObjectVisible(const Data&, const Visibility&, int);
    friend bool ShowsThroughCells(const Visibility&, const Box&, const std::vector<int>&);
    friend int QueryShadowCasters(const Data&, const Visibility&, const float[3], const Box*, int, ShadowBuffer&);
    bool m_Valid = false;
    std::vector<uint8_t> m_CellVisible;
    std::vector<Rect> m_CellRects;
    std::vector<float> m_Planes; // the view's planes, four floats each
    float m_WorldToClip[16] = {};
};

enum QueryResult
{
    kQueryDone = 0,
    // The camera stands in no cell: the answer is invalid and the caller
    // culls by the frustum alone.
    kQueryOutsideCells = 5
};

// Flood from the camera's cells through open portals (null gates: all open).
int QueryVisibility(const Data& data, const GateStates* gates, const View& view, Visibility& out);
// A box (of a static object or anything else) against a valid answer:
// inside the planes and, unless it lies in no cell, showing through a
// visible cell it overlaps.
bool IsBoxVisible(const Data& data, const Visibility& visibility, const Box& box);
bool IsObjectVisible(const Data& data, const Visibility& visibility, int objectIndex);

// What a directional light's casters are tested against: the cells a
// camera's answer shows and the boxes of what it sees (receivers), with the
// way the light travels. Invalid without a valid answer: every caster stays.
class ShadowBuffer
{
public:
    bool IsValid() const { return m_Valid; }
    int GetTargetCount() const { return static_cast<int>(m_Targets.size()); }

private:
    friend int QueryShadowCasters(const Data&, const Visibility&, const float[3], const Box*, int, ShadowBuffer&);
    friend bool IsCasterVisible(const ShadowBuffer&, const Box&);
    bool m_Valid = false;
    float m_Travel[3] = {0, 0, 0}; // unit
    std::vector<Box> m_Targets;
};

// Fills the buffer from a camera's answer, the direction towards the light
// (the light's travel negated) and the receivers' boxes. kQueryOutsideCells
// (and an invalid buffer) when the answer is invalid or the direction is zero.
int QueryShadowCasters(const Data& data, const Visibility& visibility, const float towardsLight[3], const Box* receivers,
                       int receiverCount, ShadowBuffer& out);
// A caster's box swept along the light's travel: whether it meets a visible
// cell or a receiver (anything whose shadow cannot show is dropped).
bool IsCasterVisible(const ShadowBuffer& buffer, const Box& caster);
} // namespace OcclusionKit
