#pragma once
// The six transfer entry points of an engine class, written once.
//
// In the class declaration (a light header: the transfer classes stay forward-declared):
//     DECLARE_OBJECT_SERIALIZE()
// declares the six overrides and the class's `Transfer` member template.
// In one .cpp of the class, after including "Runtime/Serialization/Transfer/TransferFunctions.h"
// and defining `Transfer`:
//     IMPLEMENT_OBJECT_SERIALIZE(ClassName)
// runs the transfer under each transfer class: the type tree opens a root
// "Base" of the object's class name, the type-tree-guided read opens the same
// root (converting when the stored type differs), the others run it directly.
// A transfer function first calls its base class's `Transfer`.

#define DECLARE_OBJECT_SERIALIZE()                                            \
    void TransferStreamWrite(SequentialWriter& transfer) override;            \
    void TransferStreamRead(SequentialReader& transfer) override;             \
    void TransferRemapPPtrs(PPtrRemapTransfer& transfer) override;            \
    void TransferTypeTree(TypeTreeGenerator& transfer) override;              \
    void TransferStreamReadSwapped(SequentialReader& transfer) override;      \
    void TransferTypeTreeRead(TypeTreeReader& transfer) override;             \
    template<class TransferFunction>                                          \
    void Transfer(TransferFunction& transfer);

#define IMPLEMENT_OBJECT_SERIALIZE(Class)                                                  \
    void Class::TransferStreamWrite(SequentialWriter& transfer) { Transfer(transfer); }   \
    void Class::TransferStreamRead(SequentialReader& transfer) { Transfer(transfer); }    \
    void Class::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Transfer(transfer); }   \
    void Class::TransferTypeTree(TypeTreeGenerator& transfer)                              \
    {                                                                                      \
        transfer.BeginTransfer(CommonString(Base), GetClassName(), this, 0);               \
        Transfer(transfer);                                                                \
        transfer.EndTransfer();                                                            \
    }                                                                                      \
    void Class::TransferStreamReadSwapped(SequentialReader& transfer) { Transfer(transfer); } \
    void Class::TransferTypeTreeRead(TypeTreeReader& transfer)                             \
    {                                                                                      \
        ConversionFunction* converter = nullptr;                                           \
        int result = transfer.BeginTransfer(CommonString(Base), GetClassName(), &converter, false); \
        if (result == TypeTreeReader::kFieldAbsent)                                        \
            return;                                                                        \
        if (result == TypeTreeReader::kFieldTypeDiffers)                                   \
        {                                                                                  \
            if (converter != nullptr)                                                      \
                converter(this, transfer);                                                 \
        }                                                                                  \
        else                                                                               \
            Transfer(transfer);                                                            \
        transfer.EndTransfer();                                                            \
    }

// Explicit instantiations of a `Transfer` member template defined in a .cpp,
// for every transfer class that runs object transfers.
#define INSTANTIATE_OBJECT_TRANSFER(Class)                                     \
    template void Class::Transfer<SequentialWriter>(SequentialWriter&);        \
    template void Class::Transfer<SequentialReader>(SequentialReader&);        \
    template void Class::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);      \
    template void Class::Transfer<TypeTreeGenerator>(TypeTreeGenerator&);      \
    template void Class::Transfer<TypeTreeReader>(TypeTreeReader&);
