/*
 * Carries a muscle clip's blob through a transfer function, so that one walk over the fields
 * serves writing, reading and type tree generation alike. TransferMuscleClip completes or creates
 * the blob, transfers its size, then passes the root record to a wrapper whose Transfer descends
 * through nested records, offset pointers and arrays. The allocator travels down with the
 * wrappers, and a null one means that nothing below may be allocated. The order and names of the
 * fields are the stored format, so moving or renaming one changes what existing data is read as.
 */
#include "Runtime/Animation/Clips/MuscleClipTransfer.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Animation/Blobs/BlobTransfer.h"
#include "Runtime/Animation/Kernel/Clips/Clip.h"
#include "Runtime/Animation/Kernel/Clips/MuscleClip.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Animation/Kernel/Clips/ValueArray.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

// The kernel's value records as the transfer machinery sees them; kept here so
// that the kernel headers stay free of serialization.
template<>
struct SerializeTraits<trovel::float4>
{
    static const char* GetTypeString() { return "float4"; }
    // The value is not basic: it is stored as four named children, in the order of the calls
    // below.
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(trovel::float4& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template<>
struct SerializeTraits<trovel::xform>
{
    static const char* GetTypeString() { return "xform"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(trovel::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};

template<>
struct SerializeTraits<trovel::ValueDelta>
{
    // Needed because TransferBlobArray moves m_ValueArrayDelta through a dynamic_array of these,
    // whose elements must be transferable one by one.
    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(trovel::ValueDelta& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Start, "m_Start");
        transfer.Transfer(data.m_Stop, "m_Stop");
    }
};

template<>
struct SerializeTraits<trovel::ValueConstant>
{
    // Serves the elements of a ValueArrayConstant, the table that a Clip's m_Binding points to.
    static const char* GetTypeString() { return "ValueConstant"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(trovel::ValueConstant& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_ID, "m_ID");
        transfer.Transfer(data.m_TypeID, "m_TypeID");
        transfer.Transfer(data.m_Type, "m_Type");
        transfer.Transfer(data.m_Index, "m_Index");
    }
};

namespace
{
// Passed as the type string, so the field is described as a staticvector although a dynamic_array
// carries it.
const char kStaticVectorTypeName[] = "staticvector";

// A fixed-capacity vector: stored as a count and the elements. The writer
// stores the whole capacity; a reader keeps the first `capacity` stored
// elements and passes over the rest, so the fields after it stay in place.
template<class T, class TransferFunction>
void TransferStaticVector(TransferFunction& transfer, T* elements, uint32_t capacity, const char* name)
{
    dynamic_array<T> items(kMemAnimation);
    // Filled on reading too, though the stored elements then replace the content; the writer and
    // the type tree need the current ones.
    items.assign(elements, elements + capacity);
    transfer.TransferWithTypeString(items, name, kStaticVectorTypeName, kNoTransferMetaFlags);
    // The stored count may differ from the capacity. With capacity 4 and 6 stored elements, min(6,
    // 4) = 4 are copied and two are dropped; with 3 stored, elements[3] keeps the value it had
    // before the read.
    if (transfer.IsReading())
        std::copy(items.begin(), items.begin() + std::min<size_t>(items.size(), capacity), elements);
}

// A blob array (count and offset pointer), stored as a "vector". Reading
// allocates the elements from the blob allocator; count 0 leaves the pointer null.
template<class T, class TransferFunction>
void TransferBlobArray(TransferFunction& transfer, uint32_t& count, trovel::OffsetPtr<T>& data, const char* name,
                       trovel::memory::Allocator* allocator)
{
    dynamic_array<T> items(kMemAnimation);
    // A count without a pointer is taken as an empty array, so the null pointer is not read from.
    if (count != 0 && !data.IsNull())
        items.assign(data.Get(), data.Get() + count);
    transfer.Transfer(items, name);
    if (!transfer.IsReading())
        return;
    // Both are cleared before the early returns, so an empty vector, a missing allocator or a
    // failed allocation leaves a consistent empty array and not a count without data. The items
    // have been read by then, so the reader already stands at the next field.
    count = 0;
    data.Reset();
    if (items.empty() || allocator == nullptr)
        return;
    // The block is aligned to at least 4 bytes: an element type with alignment 1 gets 4, one with
    // alignment 16 keeps 16.
    void* block = allocator->Allocate(items.size() * sizeof(T), std::max<size_t>(4, alignof(T)));
    if (block == nullptr)
        return; // the allocator reported it
    // The elements are copied as bytes into raw memory and no constructor runs, so T has to be
    // trivially copyable.
    std::memcpy(block, items.data(), items.size() * sizeof(T));
    data.Set(static_cast<T*>(block));
    count = static_cast<uint32_t>(items.size());
}

// One record of the blob during a transfer, with the allocator that new
// sub-records come from (null while a type tree is generated).
template<class Record>
struct BlobRecordTransfer
{
    // Borrowed and never null: the specializations below dereference it without a check.
    Record* record;
    trovel::memory::Allocator* allocator;

    // Declared without a general body, like Transfer below. A record type passed to
    // transfer.Transfer through this wrapper needs its own specialization of both.
    static const char* GetTypeString();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An offset pointer field: "OffsetPtr" whose one child "data" is the target.
// Reading and writing fill a null pointer with a zeroed target from the blob
// allocator, so the stored form is always complete; the type tree walks a
// scratch record instead and leaves the blob alone.
template<class Record>
struct BlobPointerTransfer
{
    trovel::OffsetPtr<Record>* pointer;
    trovel::memory::Allocator* allocator;

    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stands in for the target when there is none, so that the fields below "data" can be
        // walked in any case.
        Record scratch = Record();
        Record* target = pointer->Get();
        if (target == nullptr && allocator != nullptr && (transfer.IsReading() || transfer.IsWriting()))
        {
            target = allocator->Construct<Record>();
            if (target != nullptr)
                pointer->Set(target);
        }
        // If Construct fails during a read, the scratch record takes the values: the fields are
        // still consumed in order and what follows is read from the right place, but the pointer
        // stays null. The allocator is dropped along with the target, so nothing is allocated for
        // a record that is about to vanish.
        BlobRecordTransfer<Record> field = {target != nullptr ? target : &scratch, target != nullptr ? allocator : nullptr};
        transfer.Transfer(field, "data");
    }
};

template<class Record, class TransferFunction>
void TransferBlobPointer(TransferFunction& transfer, trovel::OffsetPtr<Record>& pointer, const char* name,
                         trovel::memory::Allocator* allocator)
{
    // The wrapper holds the address of the offset pointer and not a copy, since the transfer may
    // have to set it in place.
    BlobPointerTransfer<Record> field = {&pointer, allocator};
    transfer.Transfer(field, name);
}

template<class Record, class TransferFunction>
void TransferBlobRecord(TransferFunction& transfer, Record& record, const char* name, trovel::memory::Allocator* allocator)
{
    // The record lies inside its parent, so it needs no allocation itself; the allocator is passed
    // on for arrays and pointers further down. The wrapper is a temporary, but what is read
    // through it lands in the record.
    BlobRecordTransfer<Record> field = {&record, allocator};
    transfer.Transfer(field, name);
}

template<>
const char* BlobRecordTransfer<trovel::StreamedClip>::GetTypeString() { return "StreamedClip"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::StreamedClip>::Transfer(TransferFunction& transfer)
{
    // dataSize is not stored as a field of its own: it travels as the length of the vector and is
    // set from it on reading. The sizes of the other blob arrays work the same way.
    TransferBlobArray(transfer, record->dataSize, record->data, "data", allocator);
    transfer.Transfer(record->curveCount, "curveCount");
}

template<>
const char* BlobRecordTransfer<trovel::DenseClip>::GetTypeString() { return "DenseClip"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::DenseClip>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_FrameCount, "m_FrameCount");
    transfer.Transfer(record->m_CurveCount, "m_CurveCount");
    transfer.Transfer(record->m_SampleRate, "m_SampleRate");
    transfer.Transfer(record->m_BeginTime, "m_BeginTime");
    TransferBlobArray(transfer, record->m_SampleArraySize, record->m_SampleArray, "m_SampleArray", allocator);
}

template<>
const char* BlobRecordTransfer<trovel::ConstantClip>::GetTypeString() { return "ConstantClip"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::ConstantClip>::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, record->dataSize, record->data, "data", allocator);
}

template<>
const char* BlobRecordTransfer<trovel::ValueArrayConstant>::GetTypeString() { return "ValueArrayConstant"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::ValueArrayConstant>::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(transfer, record->m_Count, record->m_ValueArray, "m_ValueArray", allocator);
}

template<>
const char* BlobRecordTransfer<trovel::Clip>::GetTypeString() { return "Clip"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::Clip>::Transfer(TransferFunction& transfer)
{
    TransferBlobRecord(transfer, record->m_StreamedClip, "m_StreamedClip", allocator);
    TransferBlobRecord(transfer, record->m_DenseClip, "m_DenseClip", allocator);
    TransferBlobRecord(transfer, record->m_ConstantClip, "m_ConstantClip", allocator);
    // The three clips above are embedded records, while the binding is an offset pointer. It is
    // therefore the one part of a Clip that can be missing and be constructed during the transfer.
    TransferBlobPointer(transfer, record->m_Binding, "m_Binding", allocator);
}

// This record has no GetTypeString specialization, because StoredHumanGoal calls this Transfer
// directly and supplies the type name itself.
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::HumanGoal>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_X, "m_X");
    transfer.Transfer(record->m_WeightT, "m_WeightT");
    transfer.Transfer(record->m_WeightR, "m_WeightR");
    transfer.Transfer(record->m_HintT, "m_HintT");
    transfer.Transfer(record->m_HintWeightT, "m_HintWeightT");
}

template<>
const char* BlobRecordTransfer<trovel::HandPose>::GetTypeString() { return "HandPose"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::HandPose>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_GrabX, "m_GrabX");
    // The muscle values lie in the record itself, so reading overwrites them in place and needs no
    // allocator.
    TransferStaticVector(transfer, record->m_DoFArray, trovel::kHandMuscleCount, "m_DoFArray");
    transfer.Transfer(record->m_Override, "m_Override");
    transfer.Transfer(record->m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(record->m_InOut, "m_InOut");
    transfer.Transfer(record->m_Grab, "m_Grab");
}

// The goals travel as a fixed-capacity vector of records; the helper above
// only takes plain elements, so this one copies through records it can own.
struct StoredHumanGoal
{
    trovel::HumanGoal goal;

    static const char* GetTypeString() { return "HumanGoal"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Calling the record's Transfer directly puts the goal's fields right under the HumanGoal
        // element; going through transfer.Transfer would add another level to the stored form.
        BlobRecordTransfer<trovel::HumanGoal> field = {&goal, nullptr};
        field.Transfer(transfer);
    }
};

template<>
const char* BlobRecordTransfer<trovel::HumanPose>::GetTypeString() { return "HumanPose"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::HumanPose>::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(record->m_RootX, "m_RootX");
    transfer.Transfer(record->m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(record->m_LookAtWeight, "m_LookAtWeight");
    StoredHumanGoal goals[trovel::kHumanGoalCount];
    // The goals are copied in for reading as well: if fewer than kHumanGoalCount are stored, the
    // copy back below returns the remaining ones with their old values.
    for (int i = 0; i < trovel::kHumanGoalCount; ++i)
        goals[i].goal = record->m_GoalArray[i];
    TransferStaticVector(transfer, goals, trovel::kHumanGoalCount, "m_GoalArray");
    if (transfer.IsReading())
        for (int i = 0; i < trovel::kHumanGoalCount; ++i)
            record->m_GoalArray[i] = goals[i].goal;
    // A hand pose has neither blob arrays nor offset pointers, so no allocator is needed.
    TransferBlobRecord(transfer, record->m_LeftHandPose, "m_LeftHandPose", nullptr);
    TransferBlobRecord(transfer, record->m_RightHandPose, "m_RightHandPose", nullptr);
    TransferStaticVector(transfer, record->m_DoFArray, trovel::kBodyMuscleCount, "m_DoFArray");
}

template<>
const char* BlobRecordTransfer<trovel::ClipMuscleConstant>::GetTypeString() { return "ClipMuscleConstant"; }
template<>
template<class TransferFunction>
void BlobRecordTransfer<trovel::ClipMuscleConstant>::Transfer(TransferFunction& transfer)
{
    // Marks the current layout as version 2; the check after m_LoopBlend recognizes older data by
    // it.
    transfer.SetVersion(2);
    trovel::ClipMuscleConstant& c = *record;
    TransferBlobRecord(transfer, c.m_DeltaPose, "m_DeltaPose", nullptr);
    transfer.Transfer(c.m_StartX, "m_StartX");
    transfer.Transfer(c.m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(c.m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(c.m_AverageSpeed, "m_AverageSpeed");
    // Besides m_ValueArrayDelta, this is the only field here that may need blob memory, which is
    // why the others get no allocator.
    TransferBlobPointer(transfer, c.m_Clip, "m_Clip", allocator);
    transfer.Transfer(c.m_StartTime, "m_StartTime");
    transfer.Transfer(c.m_StopTime, "m_StopTime");
    transfer.Transfer(c.m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(c.m_Level, "m_Level");
    transfer.Transfer(c.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(c.m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferStaticVector(transfer, c.m_IndexArray, trovel::kClipMuscleIndexCount, "m_IndexArray");
    TransferBlobArray(transfer, c.m_ValueArrayDeltaCount, c.m_ValueArrayDelta, "m_ValueArrayDelta", allocator);
    transfer.Transfer(c.m_Mirror, "m_Mirror");
    transfer.Transfer(c.m_LoopTime, "m_LoopTime");
    // Has to be read before the version check, which copies it over the m_LoopTime read just
    // above. Version 1 data with m_LoopBlend set thus ends with both flags set, whatever was read
    // for m_LoopTime.
    transfer.Transfer(c.m_LoopBlend, "m_LoopBlend");
    // Version 1 kept the loop flag in m_LoopBlend.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
        c.m_LoopTime = c.m_LoopBlend;
    transfer.Transfer(c.m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(c.m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(c.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(c.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(c.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(c.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    // The alignment flag is on the last of the flags alone, so alignment is requested once, after
    // the whole run. A flag appended after this one would have to take it over.
    transfer.Transfer(c.m_HeightFromFeet, "m_HeightFromFeet", kMetaFlagAlignBytes);
}

// A stored size only says how much to reserve up front; the chained allocator
// opens further blocks when the blob needs more. A corrupt size beyond this
// reserves no more than this, instead of asking the heap for gigabytes.
const uint32_t kMaximumMuscleClipReserve = 16u << 20;
}

// The size precedes the record in the stream, so a writer must settle it before the first
// transfer, while a reader can use it to reserve memory before creating the blob. When reading
// into an existing blob, nothing is reserved or created here: its fields are overwritten, and its
// arrays get new blocks from the allocator.
template<class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, trovel::ClipMuscleConstant*& muscleClip, uint32_t& muscleClipSize,
                        trovel::memory::ChainedAllocator& allocator)
{
    if (transfer.IsRemapPPtrTransfer())
        return; // the blob holds no references

    const bool generating = transfer.IsGeneratingTypeTree();
    if (transfer.IsWriting())
    {
        // Complete the blob first, so that the stored size covers what is stored.
        if (muscleClip == nullptr)
        {
            allocator.Reserve(muscleClipSize);
            muscleClip = trovel::CreateClipMuscleConstant(allocator);
        }
        // BlobPointerTransfer would also fill this pointer and the binding below, but only after
        // the size had gone out. Filling them here lets the size count them. The Clip comes first
        // because the binding hangs from it.
        if (muscleClip != nullptr && muscleClip->m_Clip.IsNull())
            muscleClip->m_Clip.Set(trovel::CreateEmptyClip(allocator));
        trovel::Clip* clip = muscleClip != nullptr ? muscleClip->m_Clip.Get() : nullptr;
        if (clip != nullptr && clip->m_Binding.IsNull())
            clip->m_Binding.Set(allocator.Construct<trovel::ValueArrayConstant>());
        muscleClipSize = static_cast<uint32_t>(trovel::GetClipMuscleConstantSize(muscleClip));
    }
    transfer.Transfer(muscleClipSize, "m_MuscleClipSize");
    if (transfer.IsReading() && muscleClip == nullptr)
    {
        // The smallest of three limits wins. For a stored size of 40 MiB and 5 MiB from
        // ReaderBytesLeft, min(min(40, 16), 5) reserves 5 MiB; a stored size of 3 KiB with more
        // than that left reserves just 3 KiB.
        allocator.Reserve(std::min(std::min(muscleClipSize, kMaximumMuscleClipReserve), blobtransfer::ReaderBytesLeft(transfer)));
        muscleClip = trovel::CreateClipMuscleConstant(allocator);
    }

    trovel::ClipMuscleConstant scratch;
    // The type tree is generated from the scratch record even when a blob exists, so the blob is
    // not touched. The scratch record also serves when the blob could not be created: a reader
    // still passes over all the fields, and muscleClip stays null. In both cases the null
    // allocator keeps the walk from allocating.
    const bool useScratch = muscleClip == nullptr || generating;
    BlobRecordTransfer<trovel::ClipMuscleConstant> field = {useScratch ? &scratch : muscleClip,
                                                            useScratch ? nullptr : &allocator};
    transfer.Transfer(field, "m_MuscleClip");
}

// The template's body is in this source file, so callers can link only against the transfer types
// instantiated here; a further type needs its own line. The body must compile for
// PPtrRemapTransfer too, although that walk returns at the top.
template void TransferMuscleClip<SequentialWriter>(SequentialWriter&, trovel::ClipMuscleConstant*&, uint32_t&, trovel::memory::ChainedAllocator&);
template void TransferMuscleClip<SequentialReader>(SequentialReader&, trovel::ClipMuscleConstant*&, uint32_t&, trovel::memory::ChainedAllocator&);
template void TransferMuscleClip<PPtrRemapTransfer>(PPtrRemapTransfer&, trovel::ClipMuscleConstant*&, uint32_t&, trovel::memory::ChainedAllocator&);
template void TransferMuscleClip<TypeTreeGenerator>(TypeTreeGenerator&, trovel::ClipMuscleConstant*&, uint32_t&, trovel::memory::ChainedAllocator&);
template void TransferMuscleClip<TypeTreeReader>(TypeTreeReader&, trovel::ClipMuscleConstant*&, uint32_t&, trovel::memory::ChainedAllocator&);
