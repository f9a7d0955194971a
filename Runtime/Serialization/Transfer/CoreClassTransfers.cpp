// Transfer functions of the core classes whose fields are private. Core
// declares them as member templates and never instantiates them; they are
// instantiated here for every transfer class.
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

// The base class goes first, so its fields precede the name in the stored data; swapping the two
// calls would change the layout of every class built on this one.
template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kMetaFlagHideInEditor);
}
INSTANTIATE_OBJECT_TRANSFER(NamedObject)

template<class T>
template<class TransferFunction>
void AnimationCurveTpl<T>::Transfer(TransferFunction& transfer)
{
    // Set before the fields, as the version belongs to the curve as a whole.
    transfer.SetVersion(2);
    transfer.Transfer(m_Curve, "m_Curve", kMetaFlagHideInEditor);
    transfer.Transfer(m_PreInfinity, "m_PreInfinity", kMetaFlagHideInEditor);
    transfer.Transfer(m_PostInfinity, "m_PostInfinity", kMetaFlagHideInEditor);
    // Anything cached from the previous keys no longer matches the curve just read.
    if (transfer.IsReading())
        InvalidateCache();
}
// The member template is defined only in this source file, so a curve of another value type needs
// its own line here or it fails to link.
INSTANTIATE_OBJECT_TRANSFER(AnimationCurveTpl<float>)
INSTANTIATE_OBJECT_TRANSFER(AnimationCurveTpl<Vector3f>)
INSTANTIATE_OBJECT_TRANSFER(AnimationCurveTpl<Quaternionf>)

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    // All eight slots are transferred in three separate runs, however many are in use, so the
    // stored size does not vary with the key counts.
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_Keys[i], kKeyNames[i], kMetaFlagHideInEditor);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], kMetaFlagHideInEditor);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], kMetaFlagHideInEditor);
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", kMetaFlagHideInEditor);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", kMetaFlagHideInEditor);
    // Pads after the two counts so that whatever follows the gradient starts aligned.
    transfer.Align();
    // Runs last, when keys, times and both counts have arrived; writing leaves the gradient as it
    // is.
    if (transfer.IsReading())
        RepairAfterRead();
}
INSTANTIATE_OBJECT_TRANSFER(Gradient)
