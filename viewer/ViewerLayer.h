// A layer of the viewer: something drawn over the image at each present, through the view transform
// of the picture on the screen (an editor's shapes, a selection). The viewer holds its layers in
// drawing order and owns none of them.
#pragma once

#include "viewer/PlainStretch.h"
#include "viewer/ViewTransform.h"

#include <windows.h>

namespace viewer {

// Where a layer draws: a context over a copy of the picture, clipped to `clip` (client pixels), and
// the same pixels in memory where they are 32-bit (`pixels.pixels` null otherwise). A layer that writes
// the pixels itself writes only inside `clip`, after GdiFlush where it also draws with GDI.
struct LayerCanvas {
    HDC dc = nullptr; // not owned
    PixelView pixels;
    RECT clip{};
};

class ViewerLayer {
public:
    virtual ~ViewerLayer() = default;
    // The client pixels the layer may draw on in `view`; empty where it draws nothing, which costs
    // the present nothing.
    virtual RECT Reach(const ViewTransform& view) const = 0;
    // Draws over the picture. Called for each part of a present that `Reach` touches, so perhaps several
    // times per present, each with its own clip; the context's state is restored afterwards.
    virtual void Draw(const LayerCanvas& canvas, const ViewTransform& view) = 0;
};

} // namespace viewer
