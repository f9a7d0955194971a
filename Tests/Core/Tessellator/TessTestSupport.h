#pragma once
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Runtime/Core/Tessellator/TessellatorSettings.h"

// Allocation hooks that count live blocks and can fail one chosen allocation
// (or every one from some point on), to drive the failure paths.
struct CountingAllocator
{
    long allocations = 0;   // successful allocate calls
    long releases = 0;
    long attempts = 0;      // allocate calls, failed or not
    long failAt = -1;       // the attempt number that fails, -1 for none
    bool failFromThenOn = false;
    bool failReallocate = false;

    long Live() const { return allocations - releases; }

    static void* Allocate(void* userData, size_t size)
    {
        CountingAllocator* a = static_cast<CountingAllocator*>(userData);
        const long attempt = a->attempts++;
        if (a->failAt >= 0 && (attempt == a->failAt || (a->failFromThenOn && attempt > a->failAt)))
            return nullptr;
        ++a->allocations;
        return std::malloc(size ? size : 1);
    }
    static void* Reallocate(void* userData, void* ptr, size_t size)
    {
        CountingAllocator* a = static_cast<CountingAllocator*>(userData);
        if (a->failReallocate)
            return nullptr;
        return std::realloc(ptr, size);
    }
    static void Release(void* userData, void* ptr)
    {
        CountingAllocator* a = static_cast<CountingAllocator*>(userData);
        if (ptr)
        {
            ++a->releases;
            std::free(ptr);
        }
    }

    TessellatorSettings Settings(int poolSize = 0)
    {
        TessellatorSettings s;
        std::memset(&s, 0, sizeof(s));
        s.allocate = &Allocate;
        s.reallocate = &Reallocate;
        s.release = &Release;
        s.userData = this;
        s.meshEdgePoolSize = poolSize;
        s.meshVertexPoolSize = poolSize;
        s.meshFacePoolSize = poolSize;
        s.dictNodePoolSize = poolSize;
        s.regionPoolSize = poolSize;
        return s;
    }
};

struct Point2
{
    float x, y;
};
typedef std::vector<Point2> Contour;
