// The sun's shadow map: a square depth texture that the Renderer draws the shadow casters into before
// the lit pass, and that the lit and fluid shaders read back with hardware depth comparison (one
// filtered look-up gives a 2×2 soft edge). Made once with the Renderer; needs its GL context.
#pragma once

namespace oob {

class ShadowMap {
public:
    explicit ShadowMap(int resolution);
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    int Resolution() const { return _resolution; }
    // Draws go to the map's lower-left texels × texels from here (the whole map cleared to far); the caller
    // binds its own target after.
    void BeginDepthPass(int texels) const;
    // For sampler2DShadow: compare mode on, less-or-equal, linear filtering, edges clamped.
    unsigned Texture() const { return _texture; }
    bool Complete() const { return _complete; }

private:
    int _resolution;
    unsigned _texture = 0;
    unsigned _framebuffer = 0;
    bool _complete = false;
};

}  // namespace oob
