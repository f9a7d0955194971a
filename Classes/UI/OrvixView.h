#pragma once
#include "Platform/UIKit/Application/UIView.h"

class CAMetalLayer;
struct RenderSurfaceBase;
struct RenderingSurfaceParams;

// A view the engine renders into. Its backing layer is the layer class of
// the rendering API chosen at launch.
class OrvixRenderingView : public UIView
{
public:
    explicit OrvixRenderingView(const CGRect& frame);
    // Null until InitializeForAPI ran, and for an API without a layer here.
    static const char* layerClass();
    // Once at launch, before any instance: 2 and 3 the OpenGL ES layer, 4
    // the Metal layer (the recording Metal layer's); anything else none.
    static void InitializeForAPI(int api);
    // The layer the view was made with; a plain layer when no API had a
    // layer class, so the view can always be made.
    const char* layerClassName() const { return m_LayerClass; }
    // The view's Metal layer when it was made with that layer class, else null.
    CAMetalLayer* metalLayer() const { return m_MetalLayer.get(); }

private:
    const char* m_LayerClass;
    std::shared_ptr<CAMetalLayer> m_MetalLayer;
};

// The engine view: the main display's view. It follows its size and the
// orientation of the content it shows, rebuilds the main display's surface
// when those or the rendering settings change, and hands every touch to
// the engine's touch pool.
class OrvixView : public OrvixRenderingView
{
public:
    // At content scale 1.
    explicit OrvixView(const CGRect& frame);
    // Pixels per point `scale`.
    OrvixView(const CGRect& frame, float scale);
    // Over the main screen's bounds at its scale.
    static OrvixView* initFromMainScreen();
    ~OrvixView() override;

    float contentScale() const { return m_ContentScale; }
    // Platform values 1-4; 0 until known.
    int contentOrientation() const { return m_CurOrientation; }
    // Size in points: tells the screen manager the pixel size (points times
    // the content scale) and keeps the orientation it answers for that
    // shape; a Metal layer's drawables take the pixel size.
    void onUpdateSurfaceSize(float width, float height);
    // After the bounds changed: a changed size rebuilds the surface at the next check.
    void layoutSubviews() override;
    void willRotateToOrientation(int toOrientation, int fromOrientation);
    void didRotate();
    // Rebuilds when the size, rendering size, depth, sample count or colour space changed.
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();
    bool needsSurfaceRecreate() const { return m_RecreateView; }

    void touchesBegan(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesMoved(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesEnded(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;
    void touchesCancelled(const std::vector<std::shared_ptr<UITouch> >& touches, const UIEvent& event) override;

private:
    void initImpl(const CGRect& frame, float scale);

    float m_ContentScale = 1.0f; // pixels per point
    float m_SurfaceWidth = 0.0f; // points, at the last update
    float m_SurfaceHeight = 0.0f;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};

// What the main display's surface is built with now.
RenderingSurfaceParams BuildMainSurfaceParams();
// The current quality level's anti-aliasing clamped to 0..4, or
// `defaultCount` when there are no quality settings.
int GetSurfaceSampleCount(int defaultCount);
// The player settings ask for the linear colour space.
bool IsLinearColorSpace();
// The device renders into these from now on; the screen manager takes the colour surface's size.
void SetEngineBackBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
