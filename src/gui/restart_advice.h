// What to set in the firmware, said once more just before the restart: the restart has no
// time-out, so Windows shows the message it is given nowhere.
#pragma once

namespace gui {

inline constexpr wchar_t kRestartAdvice[] =
    L"Veltrane: restarting. In BIOS, lock the CPU multiplier, disable deep C-states, enable XMP "
    L"or DOCP, and turn on Above 4G if you want Resizable BAR.";

}  // namespace gui
