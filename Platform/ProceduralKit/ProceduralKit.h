#pragma once
#include <cstddef>
#include <cstdint>

// ProceduralKit: the procedural-texture kit. A linker joins packages (our own
// format, ProceduralPackage.h) into linked data with chosen outputs; the
// engine computes those outputs on the CPU as RGBA8 images with mips. Every
// call returns 0 on success and a non-zero code otherwise.
extern "C" {

enum
{
    kProceduralEngineVersion = 0x10004,
    kProceduralLinkerVersion = 0x10001,
    kProceduralLinkerPlatform = 19,

    kProceduralErrorArgument = 1,
    kProceduralErrorVersion = 2,
    kProceduralErrorData = 3,
    kProceduralErrorUnknownUID = 4,
    kProceduralErrorFormat = 5,
    kProceduralErrorMemory = 6,
    kProceduralErrorIndex = 7,
    kProceduralErrorState = 8,

    // Callback slots of the engine context.
    kProceduralSlotOutputCompleted = 2,
    kProceduralSlotBudget = 3,
    kProceduralSlotMalloc = 5,
    kProceduralSlotFree = 6,
    kProceduralSlotInputImageLock = 9,
    kProceduralSlotInputImageUnlock = 10,
    // The linker's one slot: UID changes.
    kProceduralLinkerSlotUIDChanged = 4,

    // Push options.
    kProceduralPushByUID = 2,
    kProceduralPushHint = 0x800,

    // Kinds of substanceLiveObjectCount.
    kProceduralLiveLinkerContexts = 0,
    kProceduralLiveLinkerHandles = 1,
    kProceduralLiveEngineHandles = 2,
};

typedef struct SubstanceContext_ SubstanceContext;
typedef struct SubstanceHandle_ SubstanceHandle;
typedef struct SubstanceLinkerContext_ SubstanceLinkerContext;
typedef struct SubstanceLinkerHandle_ SubstanceLinkerHandle;

typedef void (*SubstanceCallback)(void);
typedef void (*SubstanceOutputCompletedFn)(SubstanceHandle* handle, unsigned outputIndex, size_t jobUserData);
typedef void (*SubstanceBudgetFn)(SubstanceHandle* handle, size_t budget);
typedef void* (*SubstanceMallocFn)(size_t size, size_t alignment);
typedef void (*SubstanceFreeFn)(void* block);
// input index third, the image record fifth
typedef void (*SubstanceInputImageLockFn)(SubstanceHandle* handle, size_t jobUserData, unsigned inputIndex,
                                           void* inputImageUserData, void* record);
typedef void (*SubstanceInputImageUnlockFn)(SubstanceHandle* handle, size_t jobUserData, unsigned inputIndex,
                                             void* inputImageUserData);
// kind 0: an output UID changed; kind 1: an input UID changed
typedef void (*SubstanceLinkerUIDChangedFn)(SubstanceLinkerHandle* handle, unsigned kind, unsigned oldUID, unsigned newUID);

// One computed output image. The pixels (every mip level, largest first)
// come from the malloc slot and belong to whoever took the record.
struct SubstanceOutputRecord
{
    void* pixels;
    uint16_t width;
    uint16_t height;
    uint8_t fill[2];
    uint8_t mipmapCount; // 0: a full chain down to 1x1
    uint8_t unused;
};

// An input as the handle describes it; the UID comes first.
struct SubstanceInputDescRecord
{
    unsigned uid;
    unsigned type; // 0-3 one to four floats, 4 an integer, 5 an image, 8-10 two to four integers
    float defaultValue[4];
    float minimum;
    float maximum;
};

struct SubstanceOutputDescRecord
{
    unsigned uid;
    unsigned format;
    unsigned mipmapCount;
};

// Input image request and answer, 24 bytes in the layout the host fills in:
// bytes 0-3 hold the pixel address on 32-bit systems; here the address sits
// in `pixels` after the fixed part.
struct SubstanceTextureInputRecord
{
    uint8_t bytes[24];
    const void* pixels;
};

// Engine.
int substanceContextInit(SubstanceContext** context, void* userData, unsigned version, void* reserved);
int substanceContextSetCallback(SubstanceContext* context, unsigned slot, SubstanceCallback function);
int substanceContextRelease(SubstanceContext* context);
void* substanceContextGetUserData(SubstanceContext* context);

int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData, size_t size,
                        void* reserved);
int substanceHandleRelease(SubstanceHandle* handle);
int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned index, SubstanceInputDescRecord* desc);
int substanceHandleGetOutputDesc(SubstanceHandle* handle, unsigned index, SubstanceOutputDescRecord* desc);
int substanceHandlePushSetInput(SubstanceHandle* handle, unsigned options, unsigned index, unsigned type,
                                const void* value, size_t jobUserData);
int substanceHandlePushOutputs(SubstanceHandle* handle, unsigned options, const unsigned* uids, unsigned count,
                               size_t jobUserData);
int substanceHandleStart(SubstanceHandle* handle, unsigned mode);
int substanceHandleFlush(SubstanceHandle* handle);
int substanceHandleSwitchHard(SubstanceHandle* handle, unsigned mode, const void* block88, void* reserved, size_t unused);
int substanceHandleGetOutputs(SubstanceHandle* handle, unsigned kind, unsigned uid, unsigned count,
                              SubstanceOutputRecord* record);
// The budget the last hardware switch set (bytes 68-71 of the block); 0 means no limit.
unsigned substanceHandleGetMemoryBudget(SubstanceHandle* handle);

// Objects of a kind made and not yet released, so hosts can check they leak none.
unsigned substanceLiveObjectCount(unsigned kind);

// Linker.
int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned version, unsigned platform);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned slot, SubstanceCallback function);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);
int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size);
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, unsigned kind, unsigned uid);
int substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, unsigned* newUID, unsigned formatCode,
                                         unsigned mipmapCount, unsigned mode, const void* channelTable68);
int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned inputUID, const int32_t value[4]);
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
}
