#pragma once
#include <vector>

class Object;
namespace Orvix
{
class Component;
}

// Runs one filter: reads source, writes destination (null: the back buffer).
typedef void (*ImageFilterCallback)(Orvix::Component* owner, Object* source, Object* destination);

struct ImageFilter
{
    Orvix::Component* owner;
    ImageFilterCallback callback;
    bool transformsToLDR;
    bool afterOpaque;
};

// A camera's chain of image filters. The camera renders its scene into a
// temporary target (A); each filter reads the previous result and writes the
// next, ping-ponging between temporaries, and the last one writes the
// chain's destination. Both lists run in the order of their owners on the
// game object.
class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();

    void AddImageFilter(const ImageFilter& filter);
    // Removes every entry with the filter's owner and callback.
    void RemoveImageFilter(const ImageFilter& filter);
    bool HasFilters() const { return !m_AfterOpaqueFilters.empty() || !m_FinalFilters.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaqueFilters; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return m_FinalFilters; }

    // Acquires the work targets before the camera renders; nothing without
    // filters (unless forced) or without render textures.
    void Prepare(bool forceIntoRenderTexture, bool hdr, int antiAliasing);
    Object* GetSceneTarget() const { return m_WorkTargetA; }
    // The texture the after-opaque chain started from, whose depth the rest
    // of the scene keeps testing against; it may be back in the pool already
    // (an HDR-to-LDR filter returns it), which leaves it alive for the frame.
    Object* GetAfterOpaqueSource() const { return m_AfterOpaqueSource; }
    Object* GetWorkTarget(bool forceIntoRenderTexture, bool forFinalFilters) const;
    Object* GetFinalTarget() const { return m_FinalTarget; }
    // Runs the after-opaque or the final list into destination. The final
    // pass also returns the work targets to the pool.
    void DoRender(Object* destination, bool forceIntoRenderTexture, bool afterOpaque, bool copiedFromBackBuffer,
                  bool hdr);
    // Returns any work target still held to the pool.
    void ReleaseWorkTargets();

private:
    static Object* GetTemporaryTarget(bool withDepth, bool hdr, bool linear, int antiAliasing);
    Object* SwapToLDRTarget(Object* texture);
    void ReleaseWorkTarget(Object*& texture);
    void ReleaseUnlessWorkTarget(Object* texture);

    std::vector<ImageFilter> m_AfterOpaqueFilters;
    std::vector<ImageFilter> m_FinalFilters;
    Object* m_WorkTargetA;
    Object* m_WorkTargetB;
    Object* m_FinalTarget;
    Object* m_AfterOpaqueSource;
};
