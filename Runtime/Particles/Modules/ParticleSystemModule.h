#pragma once
#include <cstdint>

// Common base of the sixteen modules of a particle system: whether the
// module acts, and the start of every module's serialized form ("enabled",
// then alignment to 4 bytes).
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : m_Enabled(enabledByDefault), m_SharedWord(nullptr), m_SharedBit(0) {}
    // A copy shares its switch with no one; an assignment keeps the target's.
    ParticleSystemModule(const ParticleSystemModule& other) : m_Enabled(other.m_Enabled), m_SharedWord(nullptr), m_SharedBit(0) {}
    ParticleSystemModule& operator=(const ParticleSystemModule& other)
    {
        SetEnabled(other.m_Enabled);
        return *this;
    }
    virtual ~ParticleSystemModule() {}

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled)
    {
        m_Enabled = enabled;
        CopyToSharedWord();
    }

    // The owning system reads the switch as `bit` of `word`, one word for
    // all its modules, so its frame fetches no module that is off. Every
    // write of the switch (SetEnabled, a transfer) keeps the bit in step.
    void ShareEnabledIn(uint32_t* word, uint32_t bit)
    {
        m_SharedWord = word;
        m_SharedBit = bit;
        CopyToSharedWord();
    }
    bool SharesEnabledIn(const uint32_t* word) const { return m_SharedWord == word; }
    uint32_t GetSharedBit() const { return m_SharedBit; }

protected:
    template<class TransferFunction>
    void TransferBase(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        CopyToSharedWord();
        transfer.Align();
    }

    bool m_Enabled;

private:
    void CopyToSharedWord()
    {
        if (m_SharedWord != nullptr)
            *m_SharedWord = m_Enabled ? (*m_SharedWord | m_SharedBit) : (*m_SharedWord & ~m_SharedBit);
    }

    uint32_t* m_SharedWord; // null: nobody reads the switch elsewhere
    uint32_t m_SharedBit;
};

// A module's fields are transferred by its own `Transfer` member template,
// defined in its .cpp and instantiated there for every transfer class.
#define DECLARE_PARTICLE_MODULE(Name)                     \
    static const char* GetTypeString() { return #Name; } \
    template<class TransferFunction>                      \
    void Transfer(TransferFunction& transfer);
