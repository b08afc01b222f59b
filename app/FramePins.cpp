// The frame's pins: each a window of its own with a copy of the image it was made from.
#include "app/KVFrameWnd.h"

#include "app/Session.h"
#include "pin/PinGeometry.h"
#include "viewer/ImageExport.h"
#include "viewer/SaveImageDialog.h"

#include <algorithm>

namespace {

// What a pin shows: the document's pixels as they are now, in a copy the pin owns. The one place a
// pin takes its picture from.
kit::UniqueBitmap PinnedPixels(const Document& document)
{
    return kit::UniqueBitmap(static_cast<HBITMAP>(::CopyImage(document.Bitmap(), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

} // namespace

void CKVFrameWnd::PinToScreen()
{
    if (!document || !document->HasPixels()) return;
    // As the user made it: flattened with its shapes and crop.
    const Document* output = OutputDocument();
    if (output == nullptr) return;
    kit::UniqueBitmap pixels = PinnedPixels(*output);
    if (!pixels) return;

    PinEvents events;
    events.copy = [](HWND owner, HBITMAP image) { ShowClipboardCopyNotice(owner, CopyBitmapToClipboard(owner, image)); };
    events.saveAs = [this](HWND owner, HBITMAP image, const SYSTEMTIME& madeAt) {
        SaveImageAs(owner, image, madeAt, session.Database());
    };
    events.closed = [this](CPinWnd* closed) {
        const auto found = std::find_if(pins.begin(), pins.end(), [closed](const auto& pin) { return pin.get() == closed; });
        if (found != pins.end()) pins.erase(found);
    };
    auto pin = std::make_unique<CPinWnd>(std::move(pixels), document->MadeAt(), std::move(events));

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    // At 100 %: one image pixel on one screen pixel, whatever the display's scale.
    const RECT place = pin::FirstPlace(pin->ImageSize(), document->CapturedFrom(), monitor.rcWork);
    if (pin->CreateAt(place) == nullptr) return;
    pins.push_back(std::move(pin));
}
