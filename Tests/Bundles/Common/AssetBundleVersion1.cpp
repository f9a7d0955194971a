#include "Tests/Bundles/Common/AssetBundleVersion1.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

template<class TransferFunction>
void AssetBundleVersion1::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.TransferWithTypeString(container, "m_Container", CommonString(map), kNoTransferMetaFlags);
    transfer.Transfer(mainAsset, "m_MainAsset");
}
IMPLEMENT_OBJECT_SERIALIZE(AssetBundleVersion1)
