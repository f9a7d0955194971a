#pragma once
#include <cstddef>

// Allocation hooks and pool block sizes of one polygon tessellator. Copied into
// the tessellator at creation; the pools keep a pointer to that copy.
struct TessellatorSettings
{
    void* (*allocate)(void* userData, size_t size);
    void* (*reallocate)(void* userData, void* ptr, size_t size); // may be null: the vertex queue then cannot grow
    void (*release)(void* userData, void* ptr);
    void* userData;

    // Items per block of each pool; 0 takes the default, any value ends up clamped to 16..4096.
    int meshEdgePoolSize;   // default 512
    int meshVertexPoolSize; // default 512
    int meshFacePoolSize;   // default 256
    int dictNodePoolSize;   // default 512
    int regionPoolSize;     // default 256

    int extraVertices; // room reserved in the vertex queue for vertices made at crossings
};

enum
{
    kTessDefaultEdgePoolSize = 512,
    kTessDefaultVertexPoolSize = 512,
    kTessDefaultFacePoolSize = 256,
    kTessDefaultDictNodePoolSize = 512,
    kTessDefaultRegionPoolSize = 256,
    kTessMinPoolSize = 16,
    kTessMaxPoolSize = 4096
};

// Clamps a pool's items per block to 16..4096.
inline int ClampTessPoolSize(int size)
{
    return size < kTessMinPoolSize ? kTessMinPoolSize : (size > kTessMaxPoolSize ? kTessMaxPoolSize : size);
}
