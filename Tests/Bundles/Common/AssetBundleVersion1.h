#pragma once
#include <vector>
#include "Runtime/Bundles/AssetBundle/AssetBundle.h"
#include "Runtime/Core/Utilities/Strings/CommonStrings.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFlags.h"
#include "Runtime/Serialization/Transfer/PPtr.h"

// The first stored form of a bundle: paths straight to assets, a plain main
// asset reference, no preload table and no compatibility stamp. Suites write
// it to check that version-1 data still reads.
class AssetBundleVersion1 : public NamedObject
{
public:
    explicit AssetBundleVersion1(MemLabelIdentifier label) : NamedObject(label) {}
    int GetClassIDVirtual() const override { return ClassID_AssetBundle; }
    DECLARE_OBJECT_SERIALIZE()

    struct Pair
    {
        EngineString first;
        PPtr<Object> second;
        static const char* GetTypeString() { return CommonString(pair); }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first", kMetaFlagAlignBytes);
            transfer.Transfer(second, "second");
        }
    };
    std::vector<Pair> container;
    PPtr<Object> mainAsset;
};
