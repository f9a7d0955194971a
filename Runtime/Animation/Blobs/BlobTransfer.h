#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Animation/Kernel/Shared/OffsetPtr.h"
#include "Runtime/Animation/Kernel/Shared/TrovelAllocator.h"
#include "Runtime/Core/Utilities/Containers/dynamic_array.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"

// The stored form of a relocatable blob, shared by every transfer class.
// A record type R describes its fields once, in a specialisation of
// BlobRecord<R>::Transfer, with the helpers below:
//  - TransferBlobLink: a link, "OffsetPtr" whose one child "data" is the record;
//  - TransferBlobLinkArray: a count and links, "vector" of "OffsetPtr";
//  - TransferBlobRecordArray: a count and records laid out one after another;
//  - TransferBlobValueArray: a count and plain values.
// The allocator that new records come from travels in a BlobTransferContext
// as the transfer's user data (none while a type tree is generated); the
// context also keeps the first array whose read failed (a count beyond the
// data, or an allocation refused), so that the owner refuses the blob. Readers give every array new
// storage and every null link a default record; the writer also gives a null
// link a default record first, so the stored form is always complete. A
// type tree walks scratch records and leaves the blob alone.
class SequentialReader;
class TypeTreeReader;

namespace blobtransfer
{
struct BlobTransferContext
{
    trovel::memory::Allocator* allocator = nullptr;
    const char* firstFault = nullptr; // name of the first array that could not be read
};

template<class TransferFunction>
BlobTransferContext* GetBlobContext(TransferFunction& transfer)
{
    if (transfer.IsGeneratingTypeTree())
        return nullptr;
    return static_cast<BlobTransferContext*>(transfer.GetUserData());
}

template<class TransferFunction>
trovel::memory::Allocator* GetBlobAllocator(TransferFunction& transfer)
{
    BlobTransferContext* context = GetBlobContext(transfer);
    return context != nullptr ? context->allocator : nullptr;
}

// Whether a reader has gone past its data (it then yields zeros).
template<class TransferFunction>
bool ReaderHasFailed(TransferFunction&) { return false; }
bool ReaderHasFailed(SequentialReader& reader);
bool ReaderHasFailed(TypeTreeReader& reader);

// The bytes a reader has left of its object, which bound what a stored blob
// can hold; no bound for the other transfers.
template<class TransferFunction>
uint32_t ReaderBytesLeft(TransferFunction&) { return UINT32_MAX; }
uint32_t ReaderBytesLeft(SequentialReader& reader);
uint32_t ReaderBytesLeft(TypeTreeReader& reader);

// Only the type-tree-guided reader knows the stored version of a record.
template<class TransferFunction>
bool IsGuidedRead(const TransferFunction&) { return false; }
inline bool IsGuidedRead(const TypeTreeReader&) { return true; }

// Whether the field transferred last was in the stored data; only the
// type-tree-guided reader can lack one.
template<class TransferFunction>
bool LastFieldWasStored(TransferFunction&) { return true; }
bool LastFieldWasStored(TypeTreeReader& reader);

template<class TransferFunction>
void NoteReadFault(TransferFunction& transfer, bool failed, const char* name)
{
    BlobTransferContext* context = GetBlobContext(transfer);
    if (context != nullptr && context->firstFault == nullptr && transfer.IsReading() && (failed || ReaderHasFailed(transfer)))
        context->firstFault = name;
}

template<class R>
size_t BlobAlignment()
{
    return std::max<size_t>(4, alignof(R));
}

// Gives a record made during a transfer the defaults its type lists beyond
// what its constructor sets; a record type overloads it where needed.
template<class R>
void InitializeBlobRecord(R&) {}

// One record, walked in place.
template<class R>
struct BlobRecord
{
    R* record = nullptr;

    static const char* GetTypeString();
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// An element of a run of records; a type tree walks a default element
// without a record, and gets a scratch one.
template<class R>
struct BlobRunRecord
{
    R* record = nullptr;

    static const char* GetTypeString() { return BlobRecord<R>::GetTypeString(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        R scratch = R();
        BlobRecord<R> field;
        field.record = record != nullptr ? record : &scratch;
        field.Transfer(transfer);
    }
};

// A link to one record: "OffsetPtr" > "data". A null target is filled with a
// default record from the blob allocator when reading or writing.
template<class R>
struct BlobLink
{
    R* target = nullptr;

    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        trovel::memory::Allocator* allocator = GetBlobAllocator(transfer);
        if (target == nullptr && allocator != nullptr && (transfer.IsReading() || transfer.IsWriting()))
        {
            target = allocator->template Construct<R>(BlobAlignment<R>());
            if (target != nullptr)
                InitializeBlobRecord(*target);
        }
        R scratch = R();
        BlobRecord<R> field;
        field.record = target != nullptr ? target : &scratch;
        transfer.Transfer(field, "data");
    }
};

// The elements of a blob array as the array transfers see them. Resizing (a
// read) lays out new storage from the blob allocator: a run of default
// records, or a run of links each to its own default record.
template<class Element>
struct BlobRun
{
    typedef Element value_type;
    std::vector<Element> items;
    trovel::memory::Allocator* allocator = nullptr;
    void* storage = nullptr; // the run laid out by the last resize
    bool failed = false;     // the allocator refused

    size_t size() const { return items.size(); }
    typename std::vector<Element>::iterator begin() { return items.begin(); }
    typename std::vector<Element>::iterator end() { return items.end(); }
};

template<class R>
void ResizeSerializedContainer(BlobRun<BlobRunRecord<R> >& run, size_t count)
{
    run.items.assign(count, BlobRunRecord<R>());
    run.storage = nullptr;
    if (count == 0)
        return;
    R* records = run.allocator != nullptr ? run.allocator->template ConstructArray<R>(count, BlobAlignment<R>()) : nullptr;
    if (records == nullptr)
    {
        run.failed = true;
        run.items.clear();
        return;
    }
    run.storage = records;
    for (size_t i = 0; i < count; ++i)
    {
        InitializeBlobRecord(records[i]);
        run.items[i].record = &records[i];
    }
}

template<class R>
void ResizeSerializedContainer(BlobRun<BlobLink<R> >& run, size_t count)
{
    run.items.assign(count, BlobLink<R>());
    run.storage = nullptr;
    if (count == 0)
        return;
    typedef trovel::OffsetPtr<R> Link;
    Link* links = run.allocator != nullptr ? run.allocator->template ConstructArray<Link>(count, BlobAlignment<Link>()) : nullptr;
    if (links == nullptr)
    {
        run.failed = true;
        run.items.clear();
        return;
    }
    run.storage = links;
    for (size_t i = 0; i < count; ++i)
    {
        run.items[i].target = run.allocator->template Construct<R>(BlobAlignment<R>());
        if (run.items[i].target == nullptr)
        {
            run.failed = true;
            run.items.clear();
            return;
        }
        InitializeBlobRecord(*run.items[i].target);
        links[i].Set(run.items[i].target);
    }
}

template<class Element>
void ResizeSerializedContainerForOverwrite(BlobRun<Element>& run, size_t count)
{
    ResizeSerializedContainer(run, count);
}

template<class Element>
Element* SerializedContainerData(BlobRun<Element>& run)
{
    return run.items.data();
}

// A failed read leaves the array empty; the blob check at load refuses what depends on it.
template<class TransferFunction, class Element, class Pointer>
void FinishRun(TransferFunction& transfer, BlobRun<Element>& run, uint32_t& count, Pointer& data)
{
    if (!transfer.IsReading())
        return;
    if (run.failed || run.storage == nullptr)
    {
        count = 0;
        data.Reset();
        return;
    }
    count = static_cast<uint32_t>(run.items.size());
    data.Set(static_cast<typename std::remove_reference<decltype(*data.Get())>::type*>(run.storage));
}

template<class R, class TransferFunction>
void TransferBlobLink(TransferFunction& transfer, trovel::OffsetPtr<R>& link, const char* name)
{
    BlobLink<R> field;
    field.target = link.Get();
    transfer.Transfer(field, name);
    if (link.IsNull() && field.target != nullptr && GetBlobAllocator(transfer) != nullptr)
        link.Set(field.target);
}

template<class R, class TransferFunction>
void TransferBlobLinkArray(TransferFunction& transfer, uint32_t& count, trovel::OffsetPtr<trovel::OffsetPtr<R> >& links,
                           const char* name)
{
    BlobRun<BlobLink<R> > run;
    run.allocator = GetBlobAllocator(transfer);
    if (!transfer.IsReading() && !links.IsNull())
    {
        run.items.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            run.items[i].target = links[i].Get();
    }
    transfer.Transfer(run, name);
    NoteReadFault(transfer, run.failed, name);
    if (transfer.IsWriting() && !links.IsNull())
    {
        for (uint32_t i = 0; i < count; ++i)
            if (links[i].IsNull() && run.items[i].target != nullptr)
                links[i].Set(run.items[i].target);
    }
    FinishRun(transfer, run, count, links);
}

template<class R, class TransferFunction>
void TransferBlobRecordArray(TransferFunction& transfer, uint32_t& count, trovel::OffsetPtr<R>& records, const char* name)
{
    BlobRun<BlobRunRecord<R> > run;
    run.allocator = GetBlobAllocator(transfer);
    if (!transfer.IsReading() && !records.IsNull())
    {
        run.items.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            run.items[i].record = &records[i];
    }
    transfer.Transfer(run, name);
    NoteReadFault(transfer, run.failed, name);
    FinishRun(transfer, run, count, records);
}

// Plain values: copied through a growable array. `Stored` is the element type
// of the stored form (bool for bytes that hold flags).
template<class Stored, class T, class TransferFunction>
void TransferBlobValueArray(TransferFunction& transfer, uint32_t& count, trovel::OffsetPtr<T>& data, const char* name,
                            uint32_t metaFlags = kNoTransferMetaFlags, size_t alignment = 4)
{
    static_assert(sizeof(Stored) == sizeof(T), "stored and held elements share their layout");
    dynamic_array<Stored> items;
    if (!transfer.IsReading() && count != 0 && !data.IsNull())
    {
        items.resize_uninitialized(count);
        std::memcpy(static_cast<void*>(items.data()), data.Get(), sizeof(T) * count);
    }
    transfer.Transfer(items, name, metaFlags);
    NoteReadFault(transfer, false, name);
    if (!transfer.IsReading())
        return;
    trovel::memory::Allocator* allocator = GetBlobAllocator(transfer);
    count = 0;
    data.Reset();
    if (items.empty() || allocator == nullptr)
        return;
    void* block = allocator->Allocate(items.size() * sizeof(T), std::max(alignment, alignof(T)));
    if (block == nullptr)
    {
        NoteReadFault(transfer, true, name);
        return;
    }
    std::memcpy(block, static_cast<const void*>(items.data()), items.size() * sizeof(T));
    data.Set(static_cast<T*>(block));
    count = static_cast<uint32_t>(items.size());
}

// The next array shares the count of the one before (one count field in
// the record, stored with each array). Only a blob copy needs to know.
template<class TransferFunction>
void NoteSharedCount(TransferFunction&) {}

// A static array: a fixed number of values held in the record itself,
// stored as a "staticvector" of that many. A reader keeps the first
// `capacity` stored values.
template<class T, class TransferFunction>
void TransferBlobStaticArray(TransferFunction& transfer, T* elements, uint32_t capacity, const char* name)
{
    dynamic_array<T> items;
    items.assign(elements, elements + capacity);
    transfer.TransferWithTypeString(items, name, "staticvector", kNoTransferMetaFlags);
    if (transfer.IsReading())
        std::copy(items.begin(), items.begin() + std::min<size_t>(items.size(), capacity), elements);
}

// An embedded record, walked in place.
template<class R, class TransferFunction>
void TransferBlobEmbedded(TransferFunction& transfer, R& record, const char* name)
{
    BlobRecord<R> field;
    field.record = &record;
    transfer.Transfer(field, name);
}
}

template<class Element>
struct SerializeTraits<blobtransfer::BlobRun<Element> >
{
    static const char* GetTypeString() { return CommonString(vector); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(blobtransfer::BlobRun<Element>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
};

namespace blobtransfer
{
// A blob as an owner stores it: the size field, then the root record. Before
// reading into an owner without a blob, the stored size is reserved (capped by
// kMaximumBlobReserve and by the bytes left: the allocator opens further
// blocks as needed) and a default root made.
// Records made or read come from `allocator`; `readFault` names the first
// array a read could not take whole (null otherwise). References: none.
const uint32_t kMaximumBlobReserve = 16u << 20;

template<class R, class TransferFunction>
void TransferBlobRoot(TransferFunction& transfer, R*& root, uint32_t& size, const char* sizeName, const char* rootName,
                      trovel::memory::ChainedAllocator& allocator, const char*& readFault)
{
    readFault = nullptr;
    if (transfer.IsRemapPPtrTransfer())
        return;
    void* previousUserData = transfer.GetUserData();
    BlobTransferContext context;
    context.allocator = &allocator;
    transfer.SetUserData(&context);
    transfer.Transfer(size, sizeName);
    const bool generating = transfer.IsGeneratingTypeTree();
    if (root == nullptr && !generating)
    {
        allocator.Reserve(std::min(std::min(size, kMaximumBlobReserve), ReaderBytesLeft(transfer)));
        root = allocator.Construct<R>(BlobAlignment<R>());
    }
    R scratch = R();
    BlobRecord<R> field;
    field.record = (root == nullptr || generating) ? &scratch : root;
    transfer.Transfer(field, rootName);
    transfer.SetUserData(previousUserData);
    readFault = context.firstFault;
}
}
