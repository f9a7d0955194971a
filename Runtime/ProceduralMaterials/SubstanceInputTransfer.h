/*
 * Template bodies that pass procedural inputs and their values through a transfer object, with the
 * same statements serving reading and writing. Strings, component labels and the set of texture
 * UIDs go through temporary copies in a form the transfer takes, and are copied back to the
 * members only when reading. SubstanceInput drives the rest, handing its value and enumeration
 * items on to their own Transfer methods.
 */
#pragma once
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Strings/EngineString.h"
#include "Runtime/ProceduralMaterials/SubstanceInput.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"
#include "Runtime/Textures/Texture/Texture2D.h"

// Strings are stored as the engine's strings.
template<class TransferFunction>
void TransferStdString(TransferFunction& transfer, std::string& text, const char* name)
{
    // The temporary starts with the current text, which is what gets written; on reading it is
    // overwritten and copied back.
    EngineString stored(text.c_str(), text.size());
    transfer.Transfer(stored, name, kMetaFlagAlignBytes);
    if (transfer.IsReading())
        text.assign(stored.c_str(), stored.size());
}

template<class TransferFunction>
void SubstanceValue::Transfer(TransferFunction& transfer)
{
    // Each component goes under its own name, not as an array, so these four names are part of the
    // stored layout.
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template<class TransferFunction>
void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    TransferStdString(transfer, text, "text");
}

template<class TransferFunction>
void SubstanceInput::Transfer(TransferFunction& transfer)
{
    TransferStdString(transfer, name, "name");
    TransferStdString(transfer, label, "label");
    TransferStdString(transfer, group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    // Filled in both directions, though only writing needs the current labels.
    std::vector<EngineString> labels;
    for (const std::string& l : componentLabels)
        labels.push_back(EngineString(l.c_str(), l.size()));
    transfer.Transfer(labels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    // Written in ascending order, as the set holds them.
    std::vector<unsigned> altered(alteredTexturesUID.begin(), alteredTexturesUID.end());
    transfer.Transfer(altered, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    if (transfer.IsReading())
    {
        // Reading may target an input that already has labels; without the clear the new ones
        // would be appended to them.
        componentLabels.clear();
        for (const EngineString& l : labels)
            componentLabels.push_back(std::string(l.c_str(), l.size()));
        // Building a set puts the UIDs in order and drops duplicates, whatever order they were
        // stored in.
        alteredTexturesUID = std::set<unsigned>(altered.begin(), altered.end());
        // Other bits survive: stored flags 0x14 (cached, has range) become 0x18 (push again, has
        // range).
        flags = (flags & ~kSubstanceInputCached) | kSubstanceInputPushAgain;
    }
}
