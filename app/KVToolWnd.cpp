#include "app/KVToolWnd.h"

#include "kit/Handles.h"

bool CKVToolWnd::ProcessWindowMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
        result = OnEraseBackground(reinterpret_cast<HDC>(wp));
        return true;
    }
    return kit::ReflectNotifications(msg, wp, lp, result);
}

LRESULT CKVToolWnd::OnEraseBackground(HDC dc)
{
    RECT rc = ClientRect();
    kit::UniqueBrush brush(::CreateSolidBrush(RGB(245, 245, 245)));
    kit::UniquePen pen(::CreatePen(PS_SOLID, 1, RGB(214, 215, 222)));
    kit::SelectObjectGuard selectBrush(dc, brush.get());
    kit::SelectObjectGuard selectPen(dc, pen.get());
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    return 1;
}
