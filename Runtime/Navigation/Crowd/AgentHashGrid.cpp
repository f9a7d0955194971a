/*
 * Spreads boxes over a hashed grid of ground cells so that neighbours can be found without testing
 * every pair. Init allocates a fixed pool and a bucket table, Clear empties them and sets the cell
 * size, AddItem fills them, and QueryItems walks the cells outward from the middle of the asked
 * range. Entries of one bucket are chained by 16-bit pool indexes. m_Bounds tracks the cells in
 * use and cuts queries short.
 */
#include "Runtime/Navigation/Crowd/AgentHashGrid.h"

#include <cmath>
#include <cstring>

#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

namespace
{
// Ends a chain. Clear fills the bucket table with 0xFF bytes, which makes each 16-bit entry equal
// to this value.
const uint16_t kGridEnd = 0xFFFF;
// The highest pool index is then 65534, so no index collides with kGridEnd.
const int kGridMaxItems = 65535;

// Floor, not truncation: -0.5 lands in cell -1 and 0.5 in cell 0, so the cells around zero are as
// wide as the others.
int GridCell(float v, float inverseSize)
{
    return static_cast<int>(std::floor(v * inverseSize));
}
}

AgentHashGrid::AgentHashGrid()
    : m_InvCellSizeX(1.0f), m_InvCellSizeZ(1.0f), m_Pool(nullptr), m_PoolHead(0), m_PoolSize(0), m_Buckets(nullptr),
      m_BucketCount(0)
{
    m_Bounds[0] = m_Bounds[1] = 0xFFFF;
    m_Bounds[2] = m_Bounds[3] = -0xFFFF;
}

AgentHashGrid::~AgentHashGrid()
{
    FreeArrays();
}

void AgentHashGrid::FreeArrays()
{
    NavFree(m_Pool);
    NavFree(m_Buckets);
    m_Pool = nullptr;
    m_Buckets = nullptr;
    m_PoolSize = 0;
    m_BucketCount = 0;
    m_PoolHead = 0;
}

// Rounds the bucket count up to a power of two, which the mask in Bucket depends on: 100 items get
// 128 buckets. After a failure the pool is null, and AddItem and QueryItems do nothing.
bool AgentHashGrid::Init(int maxItems)
{
    FreeArrays();
    const int size = maxItems < 1 ? 1 : (maxItems > kGridMaxItems ? kGridMaxItems : maxItems);
    int buckets = 1;
    while (buckets < size)
        buckets <<= 1;
    m_Pool = static_cast<Item*>(NavAlloc(sizeof(Item) * static_cast<size_t>(size)));
    m_Buckets = static_cast<uint16_t*>(NavAlloc(sizeof(uint16_t) * static_cast<size_t>(buckets)));
    if (m_Pool == nullptr || m_Buckets == nullptr)
    {
        FreeArrays();
        return false;
    }
    m_PoolSize = size;
    m_BucketCount = buckets;
    Clear(1.0f, 1.0f);
    return true;
}

// Both cell sizes must be non-zero. The bounds start inverted, so a query on an empty grid clamps
// to an empty range and returns 0.
void AgentHashGrid::Clear(float cellSizeX, float cellSizeZ)
{
    if (m_Buckets != nullptr)
        memset(m_Buckets, 0xFF, sizeof(uint16_t) * static_cast<size_t>(m_BucketCount));
    m_PoolHead = 0;
    m_Bounds[0] = m_Bounds[1] = 0xFFFF;
    m_Bounds[2] = m_Bounds[3] = -0xFFFF;
    m_InvCellSizeX = 1.0f / cellSizeX;
    m_InvCellSizeZ = 1.0f / cellSizeZ;
}

// Unsigned arithmetic lets negative cells wrap harmlessly. Different cells can share a bucket,
// which is why readers compare the stored x and z.
int AgentHashGrid::Bucket(int x, int z) const
{
    const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
    return static_cast<int>(h & static_cast<uint32_t>(m_BucketCount - 1));
}

// With a cell size of 2, a box from 1 to 5 covers cells 0 to 2 on that axis. Once the pool is
// full, the remaining cells are left out.
void AgentHashGrid::AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ)
{
    if (m_Pool == nullptr)
        return;
    const int x0 = GridCell(minX, m_InvCellSizeX), z0 = GridCell(minZ, m_InvCellSizeZ);
    const int x1 = GridCell(maxX, m_InvCellSizeX), z1 = GridCell(maxZ, m_InvCellSizeZ);
    m_Bounds[0] = x0 < m_Bounds[0] ? x0 : m_Bounds[0];
    m_Bounds[1] = z0 < m_Bounds[1] ? z0 : m_Bounds[1];
    m_Bounds[2] = x1 > m_Bounds[2] ? x1 : m_Bounds[2];
    m_Bounds[3] = z1 > m_Bounds[3] ? z1 : m_Bounds[3];
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
        {
            if (m_PoolHead >= m_PoolSize)
                return;
            Item& item = m_Pool[m_PoolHead];
            const int bucket = Bucket(x, z);
            item.id = id;
            item.next = m_Buckets[bucket];
            item.x = static_cast<int16_t>(x);
            item.z = static_cast<int16_t>(z);
            m_Buckets[bucket] = static_cast<uint16_t>(m_PoolHead++);
        }
}

int AgentHashGrid::QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds) const
{
    if (m_Pool == nullptr || maxIds <= 0)
        return 0;
    int x0 = GridCell(minX, m_InvCellSizeX), z0 = GridCell(minZ, m_InvCellSizeZ);
    int x1 = GridCell(maxX, m_InvCellSizeX), z1 = GridCell(maxZ, m_InvCellSizeZ);
    x0 = x0 > m_Bounds[0] ? x0 : m_Bounds[0];
    z0 = z0 > m_Bounds[1] ? z0 : m_Bounds[1];
    x1 = x1 < m_Bounds[2] ? x1 : m_Bounds[2];
    z1 = z1 < m_Bounds[3] ? z1 : m_Bounds[3];
    if (x0 > x1 || z0 > z1)
        return 0;
    int count = 0;
    // One AddItem call enters its id once per cell, so a single cell needs no search for
    // duplicates, provided ids are added once between clears.
    if (x0 == x1 && z0 == z1)
    {
        for (uint16_t i = m_Buckets[Bucket(x0, z0)]; i != kGridEnd && count < maxIds; i = m_Pool[i].next)
            if (m_Pool[i].x == x0 && m_Pool[i].z == z0)
                ids[count++] = m_Pool[i].id;
        return count;
    }
    const int cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
    const int width = x1 - x0 + 1, height = z1 - z0 + 1;
    // The spiral walks an odd square around the centre cell: a width of 4 becomes 5, enough to
    // reach both ends of the range.
    const int n = (width | 1) > (height | 1) ? (width | 1) : (height | 1);
    int dx = 0, dz = 0, dirX = 0, dirZ = -1;
    for (int step = 0; step < n * n && count < maxIds; ++step)
    {
        const int x = cx + dx, z = cz + dz;
        if (x >= x0 && x <= x1 && z >= z0 && z <= z1)
        {
            for (uint16_t i = m_Buckets[Bucket(x, z)]; i != kGridEnd && count < maxIds; i = m_Pool[i].next)
            {
                const Item& item = m_Pool[i];
                if (item.x != x || item.z != z)
                    continue;
                bool seen = false;
                for (int k = 0; k < count && !seen; ++k)
                    seen = ids[k] == item.id;
                if (!seen)
                    ids[count++] = item.id;
            }
        }
        // Turns at the corners of the spiral: (0,0), (1,0), (1,1), (0,1), (-1,1), (-1,0), and so
        // on outward.
        if (dx == dz || (dx < 0 && dx == -dz) || (dx > 0 && dx == 1 - dz))
        {
            const int turned = -dirZ;
            dirZ = dirX;
            dirX = turned;
        }
        dx += dirX;
        dz += dirZ;
    }
    return count;
}
