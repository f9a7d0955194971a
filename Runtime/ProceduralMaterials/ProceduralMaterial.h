#pragma once
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceInput.h"
#include "Runtime/Core/Utilities/Hashing/Hash128.h"
#include "Runtime/Shaders/Material.h"

class SubstanceArchive;
class Texture2D;
namespace Orvix
{
class OwnedImage;
class SharedTextureData;
}
ORVIX_PPTR_TYPE_STRING(SubstanceArchive)
ORVIX_PPTR_TYPE_STRING(ProceduralTexture)
struct SubstanceHandle_;

// The engine handle and linked data one linking pass shares between the
// materials it linked.
struct SubstanceLinkedPackage
{
    std::vector<uint8_t> linkedData; // empty when the archive keeps the block (a clone linked alone)
    SubstanceHandle_* handle = nullptr;
    int users = 0;
};

// The run-time record of one image input: where its pixels come from and
// what the kit was last given for it.
struct ProceduralTextureInput
{
    struct FreeBlock
    {
        void operator()(void* block) const { std::free(block); }
    };
    struct ReleaseData
    {
        void operator()(Orvix::SharedTextureData* data) const;
    };
    PPtr<Texture2D> texture;
    // The texture's pixels as they were when the computation was asked for,
    // taken on the main thread so the worker never touches the texture.
    std::unique_ptr<Orvix::SharedTextureData, ReleaseData> pixels;
    bool textureFound = false;
    std::unique_ptr<Orvix::OwnedImage> image; // extracted and converted for the kit; freed after each computation
    SubstanceTextureInputRecord record{};
    std::unique_ptr<uint8_t, FreeBlock> buffer; // 16-bit formats: the converted pixels
};

// Class 185: a material whose textures ProceduralKit computes from the
// package of its archive.
class ProceduralMaterial : public Orvix::Material, public ProceduralTextureOwner
{
public:
    enum Flags : unsigned
    {
        kFlagAnimated = 0x4,
        kFlagTexturesShared = 0x8,
        kFlagSpecialInputsBaked = 0x20,
        kFlagGenerateAfterLinking = 0x40,
        kFlagClone = 0x80,
        kFlagBroken = 0x800,
        kFlagReadable = 0x1000,
        kFlagResetBudget = 0x2000,
        kFlagRemoved = 0x4000,
        kFlagOutputsCached = 0x8000,
        kFlagCacheStale = 0x10000,
    };

    explicit ProceduralMaterial(MemLabelIdentifier label);
    ~ProceduralMaterial() override;

    ORVIX_DECLARE_CLASS_ID(ProceduralMaterial)
    DECLARE_OBJECT_SERIALIZE()
    void MainThreadCleanup() override;
    // Resolves the package and the output textures; a material without
    // them is broken.
    void OnCreatedOrLoaded(AwakeFromLoadMode mode) override;

    const char* GetOwnerName() const override { return GetName(); }
    bool IsOwnerReadable() const override { return (m_Flags & kFlagReadable) != 0; }
    void ReplaceOwnerTexture(int sourceTextureID, Texture* texture) override;

    // The copy a renderer's instance of this material gets: same package,
    // inputs and output textures, shared until its first rebuild.
    ProceduralMaterial* Clone() override;
    // Gives a clone output textures of its own.
    void MakeTexturesUnique();
    // Completes the package half of each output's alpha-source UID from the
    // output of the material whose `Type` it names.
    void LinkAlphaSources();

    // Set-up from code or from the loader.
    void SetPackage(SubstanceArchive* package);
    SubstanceArchive* GetPackage() const { return m_Package; }
    void SetTextures(const std::vector<ProceduralTexture*>& textures);
    const std::vector<ProceduralTexture*>& GetTextureOutputs() const { return m_TextureOutputs; }
    // A destroyed output: its entries are cleared and the material is broken.
    void ForgetTexture(const ProceduralTexture* texture);
    // Main thread, as a texture goes: its material and every clone still
    // sharing it drop their jobs and forget it.
    static void ForgetDestroyedTexture(const ProceduralTexture* texture);
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    unsigned GetFlags() const { return m_Flags; }
    void SetFlags(unsigned flags) { m_Flags = flags; }
    bool IsBroken() const { return (m_Flags & kFlagBroken) != 0; }
    // The substance thread reads it while linking and computing; scripts may change it meanwhile.
    int GetLoadingBehavior() const { return __atomic_load_n(&m_LoadingBehavior, __ATOMIC_RELAXED); }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    void SetLoadingBehavior(int behavior) { __atomic_store_n(&m_LoadingBehavior, behavior, __ATOMIC_RELAXED); }
    void SetReadable(bool readable);
    // Names the material's output cache folder.
    const Hash128& GetHash() const { return m_Hash; }
    void SetHash(const Hash128& hash) { m_Hash = hash; }

    // Inputs. Lookups take the first input of the name.
    SubstanceInput* FindInput(const std::string& name);
    bool HasProceduralProperty(const std::string& name);
    bool GetProceduralBoolean(const std::string& name);
    float GetProceduralFloat(const std::string& name);
    void GetProceduralVector(const std::string& name, float out[4]);
    int GetProceduralEnum(const std::string& name);
    void SetProceduralVector(const std::string& name, const float value[4]);
    void SetProceduralFloat(const std::string& name, float value);
    void SetProceduralBoolean(const std::string& name, bool value);
    void SetProceduralEnum(const std::string& name, int index);
    // Hands a value to the substance system's queue (stores it at once without one).
    void QueueInputValue(const std::string& name, const SubstanceValue& value);
    // Normalises and stores a value, marking the input changed when it differs.
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);
    // Image inputs (internalType 5).
    Texture2D* GetProceduralTexture(const std::string& name);
    void SetProceduralTexture(const std::string& name, Texture2D* texture);
    const std::vector<ProceduralTextureInput>& GetTextureInputs() const { return m_TextureInputs; }
    bool IsProceduralPropertyCached(const std::string& name);
    void CacheProceduralProperty(const std::string& name, bool cached);

    void SetCacheSize(int size);
    // The substance thread reads and raises them while scripts may set them.
    int GetGenerationCacheSize() const { return __atomic_load_n(&m_GenerationCacheSize, __ATOMIC_RELAXED); }
    int GetIdleCacheSize() const { return __atomic_load_n(&m_IdleCacheSize, __ATOMIC_RELAXED); }
    void SetGenerationCacheSize(int size) { __atomic_store_n(&m_GenerationCacheSize, size, __ATOMIC_RELAXED); }
    // The substance system's processor usage, 0-3 (1 before the system exists).
    static void SetProcessorUsage(int usage);
    static int GetProcessorUsage();
    // Clears every input's cached flag, then recomputes with the budget reset afterwards.
    void ClearCache();

    std::string GetPreset() const;
    bool SetPreset(const std::string& preset);

    // Asks the substance system for a computation (computes at once without
    // one); a clone first gets textures of its own.
    void RebuildTextures();
    // Main thread: with unload, drops the generated and baked outputs of
    // every procedural material from the device; with load as well,
    // generates them again (behaviour 3 uploads them again instead).
    static void ReloadAll(bool unload, bool load);
    // Main thread, with the frame's game time: sets "$time" and rebuilds once
    // `m_AnimationUpdateRate` milliseconds have passed, or at once when time went back.
    void UpdateAnimation(float time);
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    // The substance system's load batch when the material was made.
    uint32_t GetLoadBatch() const { return m_LoadBatch; }

    // With the substance system: RebuildTextures, then waits for it. Without:
    // links the material when it has no engine handle, pushes its changed
    // inputs and the outputs they alter, computes them on this thread and
    // uploads the results to its textures. False when it cannot generate.
    bool RebuildTexturesImmediately();
    // The part of a rebuild that runs off the main thread: links when
    // needed, pushes and computes; the results wait for UploadResults.
    struct OutputResult
    {
        ProceduralTexture* texture;
        void* pixels; // from the kit, freed by UploadResults
        int width, height, mipmapCount;
    };
    bool ComputeOutputs(std::vector<OutputResult>& results);
    static void UploadResults(std::vector<OutputResult>& results);
    static void FreeResults(std::vector<OutputResult>& results);
    // Resolves the package, the image inputs' textures and the outputs; a
    // material without package or outputs is broken.
    void ResolveReferences();
    // Main thread, before a computation is queued: takes each image input's
    // current pixels for the worker.
    void CaptureTextureInputPixels();
    // The kit's request for the pixels of the image input of that engine
    // index, answered in the record; runs inside a computation.
    void ApplyTextureInput(unsigned inputIndex, SubstanceTextureInputRecord& record);
    // Frees the extracted images; records and buffers stay for the next computation.
    void ReleaseTextureInputImages();
    SubstanceHandle_* GetSubstanceHandle() const { return m_LinkedPackage ? m_LinkedPackage->handle : nullptr; }
    void ReleaseLinkedPackage();

    // Links the given materials in one pass; the ones that fail are marked broken.
    static void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
    // Called inside a linking pass as each material is pushed; lets tests see how passes run.
    static void SetLinkingPushHook(void (*hook)(ProceduralMaterial* pushed));
    // The input lock shared by every material and by linking.
    static std::recursive_mutex& InputLock();

private:
    friend struct ProceduralLinking;

    // The input and output parts of the two passes of a computation.
    void ApplyInputs(SubstanceHandle_* handle, bool& changed, int pass, std::set<unsigned>& altered);
    void ApplyOutputs(SubstanceHandle_* handle, bool& changed, int pass, std::set<unsigned>& altered,
                      const std::set<unsigned>& cached, std::map<uint32_t, ProceduralTexture*>& outputMap);

    PPtr<SubstanceArchive> m_SubstancePackage;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    int m_Width;
    int m_Height;
    int m_AnimationUpdateRate;
    Hash128 m_Hash;
    int m_GenerationCacheSize;
    int m_IdleCacheSize;
    SubstanceArchive* m_Package;
    SubstanceLinkedPackage* m_LinkedPackage;
    std::string m_PrototypeName;
    bool m_GenerateMipmaps;
    std::vector<ProceduralTexture*> m_TextureOutputs;
    std::vector<SubstanceInput> m_Inputs;
    std::vector<ProceduralTextureInput> m_TextureInputs;
    std::atomic<unsigned> m_Flags; // the worker sets some bits while the main thread reads others
    int m_LoadingBehavior;
    float m_LastAnimationTime;
    uint32_t m_LoadBatch;
};

void RegisterClass_ProceduralMaterial();
