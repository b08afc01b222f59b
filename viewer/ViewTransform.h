// Image pixels to client pixels and back for one rendering of the viewer: the plan's source rectangle
// stretched onto its destination, which is how both pictures are drawn. Layers draw through it and
// tools get the pointer through it, so that what they draw and where they act is where the image
// pixels are on the screen.
#pragma once

#include "viewer/ViewerGeometry.h"

#include <windows.h>

namespace viewer {

class ViewTransform {
public:
    // Maps nothing: there is no image.
    ViewTransform() = default;
    explicit ViewTransform(const RenderPlan& plan);

    bool IsEmpty() const;
    const RECT& Destination() const { return destination; }

    // Continuous coordinates: the edge between two image pixels lies on the matching edge between
    // client pixels (or between them, where the zoom is not a whole number).
    ImagePoint ToClient(ImagePoint image) const;
    ImagePoint ToImage(ImagePoint client) const;
    // The image point under the centre of a client pixel.
    ImagePoint ImageAt(POINT client) const;
    // The image pixel whose client pixels (ClientPixelsOf) hold a client pixel: the whole part of
    // ImageAt, except where that centre lies exactly on the edge between two image pixels, which
    // belongs to the first.
    POINT ImagePixelAt(POINT client) const;

    // The client pixels whose centres lie on the image pixels [left, right) x [top, bottom). Where the
    // image is shown enlarged or at 100 percent these are exactly the pixels that show those image
    // pixels in the plain stretch (a centre on the edge between two pixels belongs to the first);
    // reduced, a rectangle narrower than a client pixel may hold no centre. Not clipped to the client.
    RECT ClientPixelsOf(const RECT& imagePixels) const;

private:
    RECT destination{};
    POINT sourceOrigin{};
    SIZE sourceSize{};
};

} // namespace viewer
