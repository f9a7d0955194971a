#include "Runtime/Animation/Blobs/BlobTransfer.h"

#include "Runtime/Serialization/TransferFunctions.h"

namespace blobtransfer
{
bool ReaderHasFailed(SequentialReader& reader)
{
    return reader.GetCache().IsOutOfBounds();
}

bool ReaderHasFailed(TypeTreeReader& reader)
{
    return reader.GetCache().IsOutOfBounds();
}

bool LastFieldWasStored(TypeTreeReader& reader)
{
    return reader.DidReadLastProperty();
}
}
