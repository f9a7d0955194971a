#pragma once
#include <cstdint>

class Collider;

// The collider named in word1 of a shape's filter data: a 32-bit handle into
// a slot table, never a truncated address. Low 20 bits: slot + 1; high 12
// bits: the slot's generation, so a stale handle finds no collider. 0 names
// none. Main thread writes; the filter shader reads during a step, while the
// main thread waits for it.
uint32_t AllocateColliderHandle(Collider& collider);
void FreeColliderHandle(uint32_t handle);
// The one conversion from a filter word to a collider: null for 0 or a stale handle.
Collider* ColliderFromFilterWord(uint32_t word);
// Runtime start-up and shutdown of the table.
void CreateColliderHandleTable();
void DestroyColliderHandleTable();
