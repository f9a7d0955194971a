/*
 * Hands a sweep its vertices least first by merging two sources: keys gathered before Init, which
 * Init sorts through an array of pointers, and a heap that takes later arrivals. Insert and Delete
 * choose the source from the initialized flag and the sign of the handle, while ExtractMin and
 * Minimum compare the heads of both. Init must come between the first insertions and any
 * extraction. Deleted keys become null in place, and the code keeps the head of the sorted part
 * non-null.
 */
#include "Runtime/Core/Tessellator/VertexPriorityQueue.h"
#include "Runtime/Core/Tessellator/TessGeometry.h"
#include "Runtime/Core/Tessellator/TessellatorSettings.h"
#include <climits>
#include <utility>

VertexPriorityQueue* VertexPriorityQueue::Create(TessellatorSettings* settings, int capacity)
{
    // Both growth paths double the capacity, which would stay 0 from 0, and node 1 must exist even
    // in an empty heap.
    if (capacity < 1)
        capacity = 1;

    // This is raw memory with no constructor run, so every member has to be assigned before the
    // queue is returned.
    VertexPriorityQueue* pq = static_cast<VertexPriorityQueue*>(settings->allocate(settings->userData, sizeof(VertexPriorityQueue)));
    if (pq == nullptr)
        return nullptr;
    // Only the pointer is kept, so the settings must outlive the queue.
    pq->m_Settings = settings;

    const size_t entries = static_cast<size_t>(capacity) + 1;
    pq->m_HeapNodes = static_cast<int*>(settings->allocate(settings->userData, entries * sizeof(int)));
    pq->m_HeapHandles = static_cast<HeapHandle*>(settings->allocate(settings->userData, entries * sizeof(HeapHandle)));
    pq->m_Keys = static_cast<TessVertex**>(settings->allocate(settings->userData, static_cast<size_t>(capacity) * sizeof(TessVertex*)));
    if (pq->m_HeapNodes == nullptr || pq->m_HeapHandles == nullptr || pq->m_Keys == nullptr)
    {
        if (pq->m_HeapNodes) settings->release(settings->userData, pq->m_HeapNodes);
        if (pq->m_HeapHandles) settings->release(settings->userData, pq->m_HeapHandles);
        if (pq->m_Keys) settings->release(settings->userData, pq->m_Keys);
        settings->release(settings->userData, pq);
        return nullptr;
    }

    // Node 1 holds handle 1, whose key is null: the minimum of an empty heap is null.
    pq->m_HeapSize = 0;
    pq->m_HeapCapacity = capacity;
    pq->m_HeapFreeList = 0;
    pq->m_HeapInitialized = false;
    pq->m_HeapNodes[1] = 1;
    pq->m_HeapHandles[1].key = nullptr;
    pq->m_HeapHandles[1].node = 1;

    // Stays null until Init, which is how Destroy knows whether there is an order array to
    // release.
    pq->m_Order = nullptr;
    pq->m_SortedSize = 0;
    pq->m_SortedCapacity = capacity;
    pq->m_Initialized = false;
    return pq;
}

void VertexPriorityQueue::Destroy()
{
    // Read up front because the last release frees the object that holds m_Settings.
    TessellatorSettings* settings = m_Settings;
    settings->release(settings->userData, m_HeapNodes);
    settings->release(settings->userData, m_HeapHandles);
    if (m_Order)
        settings->release(settings->userData, m_Order);
    settings->release(settings->userData, m_Keys);
    settings->release(settings->userData, this);
}

// ---- heap ------------------------------------------------------------------

void VertexPriorityQueue::SiftDown(int node)
{
    int* n = m_HeapNodes;
    HeapHandle* h = m_HeapHandles;
    // The moving handle is held aside and written once at its final position; until then its slot
    // is a hole that children are pulled up into.
    const int hMoving = n[node];
    for (;;)
    {
        int child = node << 1;
        // The first test makes sure a right sibling exists; the lesser child must rise, or it
        // would end up below a greater one.
        if (child < m_HeapSize && VertexLeq(h[n[child + 1]].key, h[n[child]].key))
            ++child;
        if (child > m_HeapSize || VertexLeq(h[hMoving].key, h[n[child]].key))
        {
            n[node] = hMoving;
            h[hMoving].node = node;
            return;
        }
        n[node] = n[child];
        // Each move updates the handle's node too, since HeapDelete finds an entry's position only
        // through it.
        h[n[node]].node = node;
        node = child;
    }
}

void VertexPriorityQueue::SiftUp(int node)
{
    int* n = m_HeapNodes;
    HeapHandle* h = m_HeapHandles;
    const int hMoving = n[node];
    for (;;)
    {
        const int parent = node >> 1;
        if (parent == 0 || VertexLeq(h[n[parent]].key, h[hMoving].key))
        {
            n[node] = hMoving;
            h[hMoving].node = node;
            return;
        }
        n[node] = n[parent];
        h[n[node]].node = node;
        node = parent;
    }
}

int VertexPriorityQueue::HeapInsert(TessVertex* vertex)
{
    const int pos = m_HeapSize + 1;
    // Growth starts once the heap would be more than half full: with capacity 8 the fourth
    // insertion fits, and the fifth (10 > 8) doubles it to 16.
    if (pos * 2 > m_HeapCapacity)
    {
        // Grow both arrays; on failure leave everything as it was.
        if (m_Settings->reallocate == nullptr || m_HeapCapacity > INT_MAX / 4)
            return kTessInvalidHandle;
        const int newCapacity = m_HeapCapacity * 2;
        const size_t entries = static_cast<size_t>(newCapacity) + 1;
        int* nodes = static_cast<int*>(m_Settings->reallocate(m_Settings->userData, m_HeapNodes, entries * sizeof(int)));
        if (nodes == nullptr)
            return kTessInvalidHandle;
        // Stored at once because the old block may be gone. If the second reallocation fails, the
        // larger node array is simply used with the old capacity.
        m_HeapNodes = nodes;
        HeapHandle* handles = static_cast<HeapHandle*>(m_Settings->reallocate(m_Settings->userData, m_HeapHandles, entries * sizeof(HeapHandle)));
        if (handles == nullptr)
            return kTessInvalidHandle;
        m_HeapHandles = handles;
        m_HeapCapacity = newCapacity;
    }
    m_HeapSize = pos;

    int handle;
    if (m_HeapFreeList == 0)
    {
        // With no free handles, handles 1 to pos - 1 are all in use, so pos is a number not yet
        // given out.
        handle = pos;
    }
    else
    {
        handle = m_HeapFreeList;
        // The next free handle must be taken before node is overwritten with the heap position
        // below.
        m_HeapFreeList = m_HeapHandles[handle].node;
    }
    m_HeapNodes[pos] = handle;
    m_HeapHandles[handle].node = pos;
    m_HeapHandles[handle].key = vertex;
    if (m_HeapInitialized)
        SiftUp(pos);
    return handle;
}

TessVertex* VertexPriorityQueue::HeapExtractMin()
{
    int* n = m_HeapNodes;
    HeapHandle* h = m_HeapHandles;
    const int hMin = n[1];
    TessVertex* min = h[hMin].key;
    if (m_HeapSize > 0)
    {
        n[1] = n[m_HeapSize];
        h[n[1]].node = 1;

        // Clearing the key also serves the last extraction: node 1 still names this handle, so the
        // minimum of the emptied heap reads as null.
        h[hMin].key = nullptr;
        h[hMin].node = m_HeapFreeList;
        m_HeapFreeList = hMin;

        if (--m_HeapSize > 0)
            SiftDown(1);
    }
    return min;
}

void VertexPriorityQueue::HeapDelete(int handle)
{
    int* n = m_HeapNodes;
    HeapHandle* h = m_HeapHandles;
    const int pos = h[handle].node;
    n[pos] = n[m_HeapSize];
    h[n[pos]].node = pos;

    // If the deleted entry was the last one, pos is now past the end and nothing needs to be
    // moved.
    if (pos <= --m_HeapSize)
    {
        // The entry moved in may come from another subtree and be less than its new parent. With
        // keys 1, 10, 2, 11, 12, 3, 4, deleting 11 puts 4 under 10, so it must go up.
        if (pos <= 1 || VertexLeq(h[n[pos >> 1]].key, h[n[pos]].key))
            SiftDown(pos);
        else
            SiftUp(pos);
    }
    h[handle].key = nullptr;
    h[handle].node = m_HeapFreeList;
    m_HeapFreeList = handle;
}

// ---- sorted part -------------------------------------------------------------

int VertexPriorityQueue::Insert(TessVertex* vertex)
{
    if (m_Initialized)
        return HeapInsert(vertex);

    // Growing may move m_Keys, which is possible only before Init, while no order entry points
    // into it.
    if (m_SortedSize == m_SortedCapacity)
    {
        if (m_Settings->reallocate == nullptr || m_SortedCapacity > INT_MAX / 4)
            return kTessInvalidHandle;
        const int newCapacity = m_SortedCapacity * 2;
        TessVertex** keys = static_cast<TessVertex**>(m_Settings->reallocate(m_Settings->userData, m_Keys, static_cast<size_t>(newCapacity) * sizeof(TessVertex*)));
        if (keys == nullptr)
            return kTessInvalidHandle;
        m_Keys = keys;
        m_SortedCapacity = newCapacity;
    }
    const int pos = m_SortedSize++;
    m_Keys[pos] = vertex;
    // The shift by one keeps position 0 distinct from heap handles: positions 0, 1, 2 give -1, -2,
    // -3, and Delete reverses it.
    return -(pos + 1);
}

// Randomized quicksort of the order array into descending vertex order (the
// least vertex last, so the sorted part is consumed from its end). Short ranges
// are finished by insertion sort.
void VertexPriorityQueue::SortDescending()
{
    struct Range { int first, last; };
    // Each push leaves a range at most half as long to work on, so an int-sized count needs about
    // 31 entries at most.
    Range stack[50];
    int depth = 0;
    unsigned int seed = 2016473283u;
    TessVertex*** order = m_Order;

    stack[depth++] = Range{0, m_SortedSize - 1};
    while (depth > 0)
    {
        const Range range = stack[--depth];
        int first = range.first;
        int last = range.last;
        while (last > first + 10)
        {
            // The fixed starting seed makes runs repeatable; unsigned arithmetic lets the product
            // wrap.
            seed = seed * 1539415821u + 1u;
            const int pivotIndex = first + static_cast<int>(seed % static_cast<unsigned int>(last - first + 1));
            std::swap(order[pivotIndex], order[first]);
            const TessVertex* pivot = *order[first];

            // Greater entries to the front, lesser ones to the back.
            int i = first - 1;
            int j = last + 1;
            do
            {
                // Both scans stop at entries equal to the pivot, so the pivot itself bounds the
                // first pass and runs of duplicates are split between the two parts.
                do { ++i; } while (!VertexLeq(*order[i], pivot));
                do { --j; } while (!VertexLeq(pivot, *order[j]));
                std::swap(order[i], order[j]);
            }
            while (i < j);
            std::swap(order[i], order[j]); // the last exchange crossed over: undo it

            // Keep the larger part for later so the stack stays shallow.
            if (i - first < last - j)
            {
                stack[depth++] = Range{j + 1, last};
                last = i - 1;
            }
            else
            {
                stack[depth++] = Range{first, i - 1};
                first = j + 1;
            }
        }
        // At most 11 entries remain here. The strict comparison leaves equal neighbours where they
        // are.
        for (int i = first + 1; i <= last; ++i)
        {
            for (int j = i; j > first && !VertexLeq(*order[j], *order[j - 1]); --j)
                std::swap(order[j], order[j - 1]);
        }
    }
}

int VertexPriorityQueue::Init()
{
    // The extra entry keeps the request above zero bytes when nothing was inserted.
    const size_t entries = static_cast<size_t>(m_SortedSize) + 1;
    m_Order = static_cast<TessVertex***>(m_Settings->allocate(m_Settings->userData, entries * sizeof(TessVertex**)));
    if (m_Order == nullptr)
        return 0;
    // Keys deleted before initialization are left out of the order.
    int count = 0;
    for (int i = 0; i < m_SortedSize; ++i)
    {
        // Pointing at the key's slot rather than copying the vertex lets Delete null a key by its
        // handle and have the sorted order see it.
        if (m_Keys[i] != nullptr)
            m_Order[count++] = &m_Keys[i];
    }
    m_SortedSize = count;
    if (m_SortedSize > 1)
        SortDescending();

    m_SortedCapacity = m_SortedSize;
    m_Initialized = true;

    for (int i = m_HeapSize; i >= 1; --i)
        SiftDown(i);
    m_HeapInitialized = true;
    return 1;
}

TessVertex* VertexPriorityQueue::ExtractMin()
{
    if (!m_Initialized)
        return nullptr;
    if (m_SortedSize == 0)
        return HeapExtractMin();

    TessVertex* sortedMin = *m_Order[m_SortedSize - 1];
    if (m_HeapSize > 0)
    {
        // Ties go to the heap.
        if (VertexLeq(HeapMinimum(), sortedMin))
            return HeapExtractMin();
    }
    // Steps past the extracted key and any deleted ones before it, so the next call can
    // dereference the last entry without a null test.
    do
    {
        --m_SortedSize;
    }
    while (m_SortedSize > 0 && *m_Order[m_SortedSize - 1] == nullptr);
    return sortedMin;
}

TessVertex* VertexPriorityQueue::Minimum() const
{
    if (!m_Initialized)
        return nullptr;
    if (m_SortedSize == 0)
        return HeapMinimum();

    // Makes the same choice as ExtractMin, ties included, so a peek names the vertex the next
    // extraction returns.
    TessVertex* sortedMin = *m_Order[m_SortedSize - 1];
    if (m_HeapSize > 0)
    {
        TessVertex* heapMin = HeapMinimum();
        if (VertexLeq(heapMin, sortedMin))
            return heapMin;
    }
    return sortedMin;
}

void VertexPriorityQueue::Delete(int handle)
{
    if (handle == kTessInvalidHandle)
        return;
    if (handle >= 0)
    {
        HeapDelete(handle);
        return;
    }
    const int pos = -(handle + 1);
    m_Keys[pos] = nullptr;
    // Before Init there is no order array to trim; the null key is dropped when Init builds it.
    if (!m_Initialized)
        return;
    // Only nulls at the end are trimmed; one further in stays until extraction or another deletion
    // reaches it.
    while (m_SortedSize > 0 && *m_Order[m_SortedSize - 1] == nullptr)
        --m_SortedSize;
}
