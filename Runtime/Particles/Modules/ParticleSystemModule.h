#pragma once

// Common base of the sixteen modules of a particle system: whether the
// module acts, and the start of every module's serialized form ("enabled",
// then alignment to 4 bytes).
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : m_Enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() {}

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    template<class TransferFunction>
    void TransferBase(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

    bool m_Enabled;
};

// A module's fields are transferred by its own `Transfer` member template,
// defined in its .cpp and instantiated there for every transfer class.
#define DECLARE_PARTICLE_MODULE(Name)                     \
    static const char* GetTypeString() { return #Name; } \
    template<class TransferFunction>                      \
    void Transfer(TransferFunction& transfer);
