// How the window reads Windows' answers about whether anyone can see it. Each answer may
// fail: DWM composition is off (Windows 7 and Vista), the attribute is unknown to an older
// Windows (E_INVALIDARG), dwmapi is missing, the occlusion registration is refused
// (E_NOTIMPL on Windows 7), or the device is gone. A failed read hides nothing: the window
// keeps drawing, which costs frames but never leaves a stale screen.
#pragma once

#include <cstdint>
#include <optional>

namespace gui {

// DwmGetWindowAttribute(DWMWA_CLOAKED): its HRESULT and the value it wrote, or nothing
// when dwmapi has no such function. Cloaked only when the read succeeded with a non-zero
// reason (the application, the shell, or an owner).
bool CloakedFromDwm(std::optional<std::int32_t> hresult, std::uint32_t cloaked);

// DXGI_STATUS_OCCLUDED: a success code, so a test for failure never sees it.
inline constexpr std::int32_t kDxgiStatusOccluded = 0x087A0001;

// IDXGISwapChain::Present(0, DXGI_PRESENT_TEST): covered only on DXGI_STATUS_OCCLUDED.
// A lost device or any other failure says nothing of a cover; the next real present finds
// the loss and the surfaces are rebuilt.
bool CoveredFromTestPresent(std::int32_t hresult);

}  // namespace gui
