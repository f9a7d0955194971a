/*
 * Answers questions about bundle names, hashes and dependencies from two tables joined by an
 * integer index. A query by name first finds the index with a linear search, then the info record
 * with a binary search; dependencies stay indices until NameOfIndex turns them into text. The
 * binary searches need both tables in ascending index order, and reading keeps the stored order
 * without sorting. Queries that fill an array clear it first.
 */
#include "Runtime/Bundles/AssetBundle/AssetBundleManifest.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Core/Objects/ClassRegistration.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const int kManifestHideFlags = 61;

// The stored pairs of the two index maps.
struct StoredName
{
    int32_t first;
    EngineString second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The number comes before the text; the align flag pads after the text so that the next
        // pair starts aligned.
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second", kMetaFlagAlignBytes);
    }
};

struct StoredInfo
{
    int32_t first;
    AssetBundleInfo second;

    static const char* GetTypeString() { return CommonString(pair); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

Object* AssetBundleManifestFactory(MemLabelIdentifier label, ObjectCreationMode)
{
    return NewObjectWithLabel<AssetBundleManifest>(label);
}

void SortNames(AssetBundleNameArray& names)
{
    std::sort(names.begin(), names.end());
}
}

template<class TransferFunction>
void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    // The indices travel as a plain array but are labelled as a set in the stored type
    // description.
    transfer.TransferWithTypeString(AssetBundleDependencies, "AssetBundleDependencies", CommonString(set),
                                    kNoTransferMetaFlags);
}

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label)
    : NamedObject(label)
    , AssetBundlesWithVariant(label)
{
    Object::SetHideFlags(kManifestHideFlags);
}

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The manifest holds no references.
    if (transfer.IsRemapPPtrTransfer())
        return;

    // These arrays stand between the tables and the stored maps: filled from the tables on
    // writing, empty on reading and copied back afterwards.
    std::vector<StoredName, stl_allocator<StoredName, kMemTempAlloc> > names;
    std::vector<StoredInfo, stl_allocator<StoredInfo, kMemTempAlloc> > infos;
    if (!transfer.IsReading())
    {
        for (const NameEntry& entry : AssetBundleNames)
            names.push_back(StoredName{entry.first, entry.second});
        for (const InfoEntry& entry : AssetBundleInfos)
            infos.push_back(StoredInfo{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(names, "AssetBundleNames", CommonString(map), kNoTransferMetaFlags);
    transfer.TransferWithTypeString(AssetBundlesWithVariant, "AssetBundlesWithVariant", CommonString(set),
                                    kNoTransferMetaFlags);
    transfer.TransferWithTypeString(infos, "AssetBundleInfos", CommonString(map), kNoTransferMetaFlags);
    if (transfer.IsReading())
    {
        // Cleared so that reading into a manifest already filled replaces its entries instead of
        // adding to them.
        AssetBundleNames.clear();
        for (const StoredName& name : names)
            AssetBundleNames.push_back(NameEntry{name.first, name.second});
        AssetBundleInfos.clear();
        for (const StoredInfo& info : infos)
            AssetBundleInfos.push_back(InfoEntry{info.first, info.second});
    }
}
IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)

int AssetBundleManifest::IndexOfName(const char* name) const
{
    if (name == nullptr)
        return -1;
    // The table is ordered by index, not by text, so each name is compared in turn. The match is
    // exact, including letter case, and the first one wins.
    for (const NameEntry& entry : AssetBundleNames)
    {
        if (strcmp(entry.second.c_str(), name) == 0)
            return entry.first;
    }
    return -1;
}

EngineString AssetBundleManifest::NameOfIndex(int32_t index) const
{
    // lower_bound gives the first entry not below the index, which need not be the index itself.
    // With entries 0, 2 and 5, asking for 3 lands on 5, the equality test fails and an empty
    // string is returned.
    NameTable::const_iterator it = std::lower_bound(AssetBundleNames.begin(), AssetBundleNames.end(), index,
                                                    [](const NameEntry& e, int32_t i) { return e.first < i; });
    return (it != AssetBundleNames.end() && it->first == index) ? it->second : EngineString();
}

const AssetBundleInfo* AssetBundleManifest::InfoOfIndex(int32_t index) const
{
    InfoTable::const_iterator it = std::lower_bound(AssetBundleInfos.begin(), AssetBundleInfos.end(), index,
                                                    [](const InfoEntry& e, int32_t i) { return e.first < i; });
    // The pointer leads into the table itself, so it holds only until AssetBundleInfos is changed.
    return (it != AssetBundleInfos.end() && it->first == index) ? &it->second : nullptr;
}

void AssetBundleManifest::GetAllAssetBundles(AssetBundleNameArray& out) const
{
    out.clear();
    for (const NameEntry& entry : AssetBundleNames)
        out.push_back(entry.second);
    SortNames(out);
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(AssetBundleNameArray& out) const
{
    out.clear();
    // An index without a name entry still adds an element, an empty string, which the sort moves
    // to the front.
    for (int32_t index : AssetBundlesWithVariant)
        out.push_back(NameOfIndex(index));
    SortNames(out);
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const char* name) const
{
    const int index = IndexOfName(name);
    // A name may be listed without an info record, so both steps can fail; either way the caller
    // gets a default Hash128.
    const AssetBundleInfo* info = index != -1 ? InfoOfIndex(index) : nullptr;
    return info != nullptr ? info->AssetBundleHash : Hash128();
}

void AssetBundleManifest::GetDirectDependencies(const char* name, AssetBundleNameArray& out) const
{
    out.clear();
    const int index = IndexOfName(name);
    const AssetBundleInfo* info = index != -1 ? InfoOfIndex(index) : nullptr;
    if (info == nullptr)
        return;
    // Names keep the order of the stored indices; unlike the two full listings they are not sorted
    // by text.
    for (int32_t dependency : info->AssetBundleDependencies)
        out.push_back(NameOfIndex(dependency));
}

void AssetBundleManifest::GetAllDependencies(const char* name, AssetBundleNameArray& out) const
{
    out.clear();
    const int start = IndexOfName(name);
    if (start == -1)
        return;
    // An index already reached is not visited again, so cycles end. The
    // result is the reached set in index order, whatever the walk order.
    std::set<int32_t> reached;
    // Worked example: 0 depends on 1 and 2, and both depend on 3. Taking 0 reaches 1 and 2, taking
    // 2 reaches 3, and taking 1 finds 3 already reached, so the result is 1, 2, 3.
    std::vector<int32_t> pending(1, start);
    while (!pending.empty())
    {
        // The record lies in the manifest's table, not in the pending list, so it stays valid
        // while the loop below adds to that list.
        const AssetBundleInfo* info = InfoOfIndex(pending.back());
        pending.pop_back();
        // An index without a record ends its branch here, but it was already reached and its name
        // is still listed.
        if (info == nullptr)
            continue;
        for (int32_t dependency : info->AssetBundleDependencies)
        {
            if (reached.insert(dependency).second)
                pending.push_back(dependency);
        }
    }
    for (int32_t index : reached)
        out.push_back(NameOfIndex(index));
}

void RegisterClass_AssetBundleManifest()
{
    // NamedObject needs its record before the manifest class can name it as its base.
    if (Object::GetClassRecord(ClassID_NamedObject) == nullptr)
        RegisterClassByID(ClassID_NamedObject);
    Object::RegisterClass(ClassID_AssetBundleManifest, ClassID_NamedObject, "AssetBundleManifest",
                          sizeof(AssetBundleManifest), AssetBundleManifestFactory, false, false);
}
