#pragma once
// A picture the host can draw (a line's texture, an image's content). Components only pass
// textures on from the scene to the host's widgets, so the handle is opaque here; the host's
// textures derive from it.

namespace footstation {

class Texture {
public:
    virtual ~Texture() = default;
};

}  // namespace footstation
