#pragma once

struct TessellatorSettings;
struct TessVertex;

enum { kTessInvalidHandle = 0x0FFFFFFF };

// Event queue of the sweep, ordered by (s, t). The vertices present when the
// sweep starts are sorted once and consumed from the end of an array; vertices
// made during the sweep go into a binary heap. Handles: positive for the heap,
// -(position + 1) for the sorted part, kTessInvalidHandle on failure.
class VertexPriorityQueue
{
public:
    static VertexPriorityQueue* Create(TessellatorSettings* settings, int capacity);
    void Destroy();

    // kTessInvalidHandle when the arrays cannot grow (they are then left as they were).
    int Insert(TessVertex* vertex);
    // Sorts the vertices inserted so far; later insertions go into the heap. 0 on allocation failure.
    int Init();
    // The least vertex of both parts (ties go to the heap); null when empty or before Init.
    TessVertex* ExtractMin();
    TessVertex* Minimum() const;
    void Delete(int handle);

    bool IsEmpty() const { return m_SortedSize == 0 && m_HeapSize == 0; }
    int GetSortedCapacity() const { return m_SortedCapacity; }
    int GetHeapCapacity() const { return m_HeapCapacity; }

private:
    struct HeapHandle
    {
        TessVertex* key; // null when free
        int node;        // position in the heap, or the next free handle
    };

    int HeapInsert(TessVertex* vertex);
    TessVertex* HeapExtractMin();
    TessVertex* HeapMinimum() const { return m_HeapHandles[m_HeapNodes[1]].key; }
    void HeapDelete(int handle);
    void SiftDown(int node);
    void SiftUp(int node);
    void SortDescending();

    TessellatorSettings* m_Settings;

    // Heap: 1-based node array of handles; children of node i are 2i and 2i + 1.
    int* m_HeapNodes;            // capacity + 1 entries
    HeapHandle* m_HeapHandles;   // capacity + 1 entries
    int m_HeapSize;
    int m_HeapCapacity;
    int m_HeapFreeList;          // 0 when empty
    bool m_HeapInitialized;

    // Sorted part: keys in insertion order, order[] points into keys in descending vertex order.
    TessVertex** m_Keys;
    TessVertex*** m_Order;
    int m_SortedSize;
    int m_SortedCapacity;
    bool m_Initialized;
};
