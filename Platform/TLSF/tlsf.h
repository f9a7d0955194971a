#pragma once
#include <cstddef>

// Two-level segregated-fit heap living inside one caller-owned memory block:
// constant-time allocation and free with 32 second-level classes per first level.
//
// Every block handed out is at least 8-byte aligned. A request is rounded up to
// the granularity of its size class (8 below 256 bytes, else
// 2^(floor(log2(size)) - 5)), so tlsf_block_size() of a fresh allocation is the
// rounded request, and only a free block of at least the rounded size serves it
// (that keeps the search constant-time). Not thread-safe: callers lock around it.
typedef void* tlsf_t;

// Builds a heap in [mem, mem + bytes); mem must be 8-byte aligned. Sizes outside
// [tlsf_pool_size_min(), tlsf_pool_size_max()] print
// "tlsf_create: Pool size must be between %u and %u bytes." and give null.
// The handle stays valid until tlsf_destroy; the memory stays the caller's.
tlsf_t tlsf_create(void* mem, size_t bytes);
void   tlsf_destroy(tlsf_t tlsf);

// Null when the heap has no block large enough. A size of 0 gives a minimum block.
void*  tlsf_malloc(tlsf_t tlsf, size_t bytes);
// align: any power of two; null for other values.
void*  tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);
// In place when possible, else moves (contents kept up to the smaller size).
// Null ptr allocates; size 0 frees and gives null. On failure null is returned
// and the old block is left untouched.
void*  tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
void*  tlsf_realloc_aligned(tlsf_t tlsf, void* ptr, size_t align, size_t size);
// Grows or shrinks the block without moving it: ptr on success, null (block
// untouched) when the neighbouring space does not suffice.
void*  tlsf_realloc_in_place(tlsf_t tlsf, void* ptr, size_t size);
// Null is ignored; a block that is already free is reported and left alone.
void   tlsf_free(tlsf_t tlsf, void* ptr);

// Usable bytes of an allocated block (>= the request); 0 for null.
size_t tlsf_block_size(void* ptr);

// Consistency check of the heap's free lists, bitmaps and physical block chain:
// 0 when sound, else the number of faults found.
int    tlsf_check(tlsf_t tlsf);
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
// Visits every block of the heap in address order (a null walker visits nothing).
void   tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);

// The accepted pool sizes, in bytes.
size_t tlsf_pool_size_min();
size_t tlsf_pool_size_max();
