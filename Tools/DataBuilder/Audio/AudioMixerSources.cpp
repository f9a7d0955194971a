#include "Tools/DataBuilder/Audio/AudioMixerSources.h"

#include <cmath>
#include <map>

using namespace audiomixer;

namespace
{
struct Compiler
{
    AudioMixerConstantData& data;
    AudioMixerSourceLayout& layout;
    std::string& problem;
    std::vector<float> defaults;               // the value table before snapshots
    std::map<std::string, uint32_t> slotNames; // "Group.volume", "Group.effect0.parameter1", ...

    bool Fail(const std::string& text)
    {
        problem = text;
        return false;
    }

    bool OnlyKeys(const SourceValue& value, std::initializer_list<const char*> keys, const std::string& what)
    {
        if (!value.is_object())
            return Fail(what + " expects an object, got " + DescribeSourceValue(value));
        for (SourceValue::const_iterator it = value.begin(); it != value.end(); ++it)
        {
            bool known = false;
            for (const char* key : keys)
                known = known || it.key() == key;
            if (!known)
                return Fail("unknown key \"" + it.key() + "\" in " + what);
        }
        return true;
    }

    bool Number(const SourceValue& value, const std::string& what, float& out)
    {
        if (!value.is_number() || !std::isfinite(value.get<double>()))
            return Fail(what + " expects a finite number, got " + DescribeSourceValue(value));
        out = value.get<float>();
        return true;
    }

    uint32_t AddSlot(const std::string& name, float value)
    {
        const uint32_t slot = static_cast<uint32_t>(defaults.size());
        defaults.push_back(value);
        slotNames[name] = slot;
        return slot;
    }

    bool EffectType(const SourceValue& value, const std::string& what, int32_t& type)
    {
        static const struct
        {
            const char* name;
            int32_t type;
        } kNamed[] = {{"Duck Volume", kMixerEffectDuckVolume}, {"Receive", kMixerEffectReceive}, {"Send", kMixerEffectSend},
                      {"EmbeddedFader", kMixerEffectEmbeddedFader}};
        if (value.is_string())
        {
            for (const auto& named : kNamed)
                if (value.get<std::string>() == named.name)
                {
                    type = named.type;
                    return true;
                }
            return Fail(what + ": unknown effect \"" + value.get<std::string>() + "\"");
        }
        if (value.is_number_integer() && value.get<int64_t>() >= 1 && value.get<int64_t>() < kMixerEffectFirstPlugin)
        {
            type = static_cast<int32_t>(value.get<int64_t>());
            return true;
        }
        return Fail(what + " expects \"Send\", \"Receive\", \"Duck Volume\", \"EmbeddedFader\" or a kit effect number 1-999");
    }

    bool Group(const SourceValue& group, int parent, const std::string& what)
    {
        if (!OnlyKeys(group, {"name", "volume", "effects", "children"}, what))
            return false;
        const SourceValue* name = group.contains("name") ? &group["name"] : nullptr;
        if (name == nullptr || !name->is_string() || name->get<std::string>().empty())
            return Fail(what + " needs a \"name\"");
        const std::string groupName = name->get<std::string>();
        for (const std::string& other : layout.groupNames)
            if (other == groupName)
                return Fail("the group name \"" + groupName + "\" is used twice");
        const uint32_t index = static_cast<uint32_t>(data.groups.size());
        float volume = 0.0f;
        if (group.contains("volume") && !Number(group["volume"], what + " \"volume\"", volume))
            return false;
        layout.groupNames.push_back(groupName);
        layout.groupParents.push_back(parent);
        data.groups.push_back(GroupConstant{parent, AddSlot(groupName + ".volume", volume), AddSlot(groupName + ".pitch", 1.0f), false, false, false});
        const std::string path = "/" + groupName;
        data.groupGUIDs.push_back(MixerGUID{{MixerNameHash(("group" + path).c_str()), index, MixerNameHash(groupName.c_str()), 0x6D697872u}});
        data.groupNameBuffer.insert(data.groupNameBuffer.end(), groupName.begin(), groupName.end());
        data.groupNameBuffer.push_back('\0');

        if (group.contains("effects"))
        {
            const SourceValue& effects = group["effects"];
            if (!effects.is_array())
                return Fail(what + " \"effects\" expects an array");
            uint32_t previous = kNoIndex;
            for (size_t k = 0; k < effects.size(); ++k)
            {
                const std::string effectWhat = what + " effect " + std::to_string(k);
                if (!OnlyKeys(effects[k], {"type", "parameters"}, effectWhat))
                    return false;
                AudioMixerConstantData::Effect effect;
                if (!effects[k].contains("type"))
                    return Fail(effectWhat + " needs a \"type\"");
                if (!EffectType(effects[k]["type"], effectWhat + " \"type\"", effect.type))
                    return false;
                effect.groupConstantIndex = index;
                effect.prevEffectIndex = previous;
                if (effects[k].contains("parameters"))
                {
                    const SourceValue& parameters = effects[k]["parameters"];
                    if (!parameters.is_array())
                        return Fail(effectWhat + " \"parameters\" expects an array of numbers");
                    for (size_t p = 0; p < parameters.size(); ++p)
                    {
                        float value = 0.0f;
                        if (!Number(parameters[p], effectWhat + " parameter " + std::to_string(p), value))
                            return false;
                        effect.parameterIndices.push_back(
                            AddSlot(groupName + ".effect" + std::to_string(k) + ".parameter" + std::to_string(p), value));
                    }
                }
                if (effect.type == kMixerEffectDuckVolume || effect.type == kMixerEffectReceive)
                    ++data.numSideChainBuffers;
                previous = static_cast<uint32_t>(data.effects.size());
                data.effects.push_back(effect);
                data.effectGUIDs.push_back(MixerGUID{{MixerNameHash(effectWhat.c_str()), previous, index, 0x65666374u}});
            }
        }
        if (group.contains("children"))
        {
            const SourceValue& children = group["children"];
            if (!children.is_array())
                return Fail(what + " \"children\" expects an array of groups");
            for (size_t c = 0; c < children.size(); ++c)
                if (!Group(children[c], static_cast<int>(index), "group \"" + groupName + "\" child " + std::to_string(c)))
                    return false;
        }
        return true;
    }

    bool Snapshots(const SourceValue* snapshots)
    {
        if (snapshots == nullptr)
        {
            // One snapshot of the tree's own values.
            AudioMixerConstantData::Snapshot snapshot;
            snapshot.nameHash = MixerNameHash("Snapshot");
            snapshot.values = defaults;
            AddSnapshot("Snapshot", snapshot);
            return true;
        }
        if (!snapshots->is_array() || snapshots->empty())
            return Fail("\"snapshots\" expects a non-empty array");
        for (size_t s = 0; s < snapshots->size(); ++s)
        {
            const SourceValue& entry = (*snapshots)[s];
            const std::string what = "snapshot " + std::to_string(s);
            if (!OnlyKeys(entry, {"name", "values"}, what))
                return false;
            if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
                return Fail(what + " needs a \"name\"");
            const std::string name = entry["name"].get<std::string>();
            AudioMixerConstantData::Snapshot snapshot;
            snapshot.nameHash = MixerNameHash(name.c_str());
            snapshot.values = defaults;
            if (entry.contains("values"))
            {
                const SourceValue& values = entry["values"];
                if (!values.is_object())
                    return Fail(what + " \"values\" expects an object of parameter names and numbers");
                for (SourceValue::const_iterator it = values.begin(); it != values.end(); ++it)
                {
                    std::map<std::string, uint32_t>::const_iterator slot = slotNames.find(it.key());
                    if (slot == slotNames.end())
                        return Fail(what + ": no parameter \"" + it.key() + "\"");
                    if (!Number(it.value(), what + " \"" + it.key() + "\"", snapshot.values[slot->second]))
                        return false;
                }
            }
            AddSnapshot(name, snapshot);
        }
        return true;
    }

    void AddSnapshot(const std::string& name, const AudioMixerConstantData::Snapshot& snapshot)
    {
        const uint32_t index = static_cast<uint32_t>(data.snapshots.size());
        data.snapshots.push_back(snapshot);
        data.snapshotGUIDs.push_back(MixerGUID{{snapshot.nameHash, index, 0x736E6170u, 1u}});
        data.snapshotNameBuffer.insert(data.snapshotNameBuffer.end(), name.begin(), name.end());
        data.snapshotNameBuffer.push_back('\0');
        layout.snapshotNames.push_back(name);
    }

    bool Exposed(const SourceValue* exposed)
    {
        if (exposed == nullptr)
            return true;
        if (!exposed->is_array())
            return Fail("\"exposed\" expects an array");
        for (size_t e = 0; e < exposed->size(); ++e)
        {
            const SourceValue& entry = (*exposed)[e];
            const std::string what = "exposed parameter " + std::to_string(e);
            if (!OnlyKeys(entry, {"name", "group", "parameter"}, what))
                return false;
            for (const char* key : {"name", "group", "parameter"})
                if (!entry.contains(key) || !entry[key].is_string())
                    return Fail(what + " needs \"name\", \"group\" and \"parameter\" as strings");
            const std::string slotName = entry["group"].get<std::string>() + "." + entry["parameter"].get<std::string>();
            std::map<std::string, uint32_t>::const_iterator slot = slotNames.find(slotName);
            if (slot == slotNames.end())
                return Fail(what + ": no parameter \"" + slotName + "\"");
            data.exposedParameterNames.push_back(MixerNameHash(entry["name"].get<std::string>().c_str()));
            data.exposedParameterIndices.push_back(slot->second);
        }
        return true;
    }
};
}

bool CompileAudioMixerSource(const SourceValue& mixer, AudioMixerConstantData& data, AudioMixerSourceLayout& layout, std::string& problem)
{
    data = AudioMixerConstantData();
    layout = AudioMixerSourceLayout();
    Compiler compiler{data, layout, problem, {}, {}};
    if (!compiler.OnlyKeys(mixer, {"groups", "snapshots", "exposed"}, "\"mixer\""))
        return false;
    if (!mixer.contains("groups"))
        return compiler.Fail("\"mixer\" needs \"groups\": the root group");
    if (!compiler.Group(mixer["groups"], -1, "the root group"))
        return false;
    const SourceValue* snapshots = mixer.contains("snapshots") ? &mixer["snapshots"] : nullptr;
    const SourceValue* exposed = mixer.contains("exposed") ? &mixer["exposed"] : nullptr;
    return compiler.Snapshots(snapshots) && compiler.Exposed(exposed);
}
