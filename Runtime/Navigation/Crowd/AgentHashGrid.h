#pragma once
// A spatial hash of boxes over x and z: each item is entered once per cell it
// covers, and queries report the nearest cells' items first.
#include <cstdint>

class AgentHashGrid
{
public:
    AgentHashGrid();
    ~AgentHashGrid();

    [[nodiscard]] bool Init(int maxItems);
    void Clear(float cellSizeX, float cellSizeZ);
    void AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    // Each id once, nearest cells first; returns the count.
    int QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds) const;

    float InvCellSizeX() const { return m_InvCellSizeX; }
    float InvCellSizeZ() const { return m_InvCellSizeZ; }
    int ItemCount() const { return m_PoolHead; }
    int PoolSize() const { return m_PoolSize; }

private:
    AgentHashGrid(const AgentHashGrid&) = delete;
    AgentHashGrid& operator=(const AgentHashGrid&) = delete;

    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t z;
    };

    int Bucket(int x, int z) const;
    void FreeArrays();

    float m_InvCellSizeX;
    float m_InvCellSizeZ;
    Item* m_Pool;
    int m_PoolHead;
    int m_PoolSize;
    uint16_t* m_Buckets;
    int m_BucketCount;
    int m_Bounds[4]; // min x, min z, max x, max z of the used cells
};
