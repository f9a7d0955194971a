#pragma once
#include <cstddef>

// Two-level segregated-fit heap living inside one caller-owned memory block:
// constant-time allocation and free with 32 second-level classes per first level.
typedef void* tlsf_t;

// Builds a heap in [mem, mem + bytes). Sizes outside the accepted range print
// "tlsf_create: Pool size must be between %u and %u bytes." and give null.
tlsf_t tlsf_create(void* mem, size_t bytes);
void   tlsf_destroy(tlsf_t tlsf);

void*  tlsf_malloc(tlsf_t tlsf, size_t bytes);
void*  tlsf_memalign(tlsf_t tlsf, size_t align, size_t bytes);
void*  tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);      // in place when possible, else moves
void*  tlsf_realloc_aligned(tlsf_t tlsf, void* ptr, size_t align, size_t size);
void   tlsf_free(tlsf_t tlsf, void* ptr);

size_t tlsf_block_size(void* ptr);

// Consistency check of the heap's free lists and bitmaps: 0 when sound.
int    tlsf_check(tlsf_t tlsf);
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);
// Visits every block of the heap in address order.
void   tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);

// The accepted pool sizes, in bytes.
size_t tlsf_pool_size_min();
size_t tlsf_pool_size_max();
