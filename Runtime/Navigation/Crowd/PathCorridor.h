#pragma once
// The polygon corridor an agent follows, and the queue that runs one sliced
// path search at a time for the crowd. Both are plain records: the crowd keeps
// them in pools that grow by reallocation, so they hold no pointer into
// themselves and are created by Init and released by Free.
#include "Runtime/Navigation/NavMesh/NavMeshTypes.h"

class dtNavMesh;
class dtNavMeshQuery;

enum : uint8_t
{
    kCorridorValid = 0x01,
    kCorridorPartial = 0x02
};

struct AgentCorridor
{
    Vector3f position;
    Vector3f target;
    const dtNavMesh* navMesh; // not owned
    PolyRef* path;            // owned
    int pathCount;
    int capacity;
    int growthStep;
    uint8_t flags;
    int stamp; // the mesh's off-mesh change counter when the path was made; 0 = stale

    // Allocates capacity references; false when that fails.
    [[nodiscard]] bool Init(const dtNavMesh* mesh, int capacity);
    void Free();
    void Reset(PolyRef ref, const Vector3f& pos);
    void SnapToTarget();
    // False (corridor unchanged) when the path does not fit and growing fails.
    [[nodiscard]] bool SetPath(const Vector3f& target, const dtNavMeshQuery* query, const PolyRef* polys, int count,
                               bool partial);
    [[nodiscard]] NavStatus ComputeCorners(Vector3f* verts, uint8_t* cornerFlags, PolyRef* polys, int& count,
                                           int maxCorners, const dtNavMeshQuery* query) const;
    void MoveStart(const Vector3f& pos, dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Replaces the front of the path by the polygons a ray towards next crosses, when it gets there.
    void ShortcutVisible(const Vector3f& next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    // A short search from the position towards the target that may find a better way onto the path.
    bool ShortcutLocalSearch(dtNavMeshQuery* query, const dtQueryFilter* filter);
    // Drops the path up to the link and returns the link's ends as entered; false when it is not on the path.
    [[nodiscard]] bool CrossOffMeshLink(PolyRef link, Vector3f& start, Vector3f& end, const dtNavMeshQuery* query);
    bool RetargetInLastPolygon(PolyRef ref, const Vector3f& pos);
    bool IsStale() const;
    void SetStale(bool stale);
    void SetValid(bool valid);

    PolyRef FirstPoly() const { return pathCount > 0 ? path[0] : 0; }
    PolyRef LastPoly() const { return pathCount > 0 ? path[pathCount - 1] : 0; }
    bool IsValid() const { return (flags & kCorridorValid) != 0; }
    bool IsPartial() const { return (flags & kCorridorPartial) != 0; }
};

// Splices the polygons walked through (visited[0] the old start) into the
// front of path; returns the new count.
int SpliceWalkedPrefix(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);
// Replaces the front of path, up to the furthest polygon also in visited, by visited; returns the new count.
int SpliceShortcutPrefix(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);

class PathRequestQueue
{
public:
    PathRequestQueue();
    ~PathRequestQueue();

    [[nodiscard]] bool Init(int growthStep, int maxNodes, const dtNavMesh* mesh);
    // 0 when the slot is busy.
    [[nodiscard]] int Request(PolyRef start, PolyRef end, const Vector3f& startPos, const Vector3f& endPos,
                              const dtQueryFilter& filter);
    void Update(int maxIterations, int* done);
    [[nodiscard]] NavStatus RequestStatus(int handle) const;
    int PathCount(int handle) const;
    [[nodiscard]] NavStatus TakeResult(int handle, PolyRef* path, int& count, Vector3f& endPos, int& stamp,
                                       int maxCount);
    void Cancel();
    void MarkStale(int handle);
    bool IsBusy() const { return m_Slot.handle != 0; }

private:
    PathRequestQueue(const PathRequestQueue&) = delete;
    PathRequestQueue& operator=(const PathRequestQueue&) = delete;

    struct Slot
    {
        int handle;
        Vector3f startPos;
        Vector3f endPos;
        PolyRef startRef;
        PolyRef endRef;
        PolyRef* path;
        int pathCount;
        int pathCapacity;
        NavStatus status;
        int finishedUpdates;
        int stamp;
        dtQueryFilter filter;
    };

    Slot m_Slot;
    int m_NextHandle;
    int m_GrowthStep;
    dtNavMeshQuery* m_Query;
};
