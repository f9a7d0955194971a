#pragma once
// Detour, the peer of the navigation benchmark, behind plain functions: its
// type names are the runtime's own, so no file may see both, and it lives in
// a shared object of its own that resolves them to Detour's.
struct rcPolyMesh;
struct rcPolyMeshDetail;

bool DetourPeerInit(float tileSize, int maxTiles);
// A tile from the same Recast output the runtime's baker writes.
bool DetourPeerAddTile(int tileX, int tileY, const rcPolyMesh& mesh, const rcPolyMeshDetail& detail, float agentHeight,
                       float agentRadius, float agentClimb);
// Nearest polygons of both ends, then the polygon path; its length, 0 when none.
int DetourPeerFindPath(const float* from, const float* to);
// A crowd of agents heading from starts[i] to goals[i]; the number placed.
int DetourPeerCreateCrowd(int count, const float* starts, const float* goals, float radius, float speed);
void DetourPeerUpdateCrowd(float dt);
void DetourPeerDestroyCrowd();
void DetourPeerShutdown();
