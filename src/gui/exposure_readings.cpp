#include "gui/exposure_readings.h"

namespace gui {

bool CloakedFromDwm(std::optional<std::int32_t> hresult, std::uint32_t cloaked) {
  // A failed call leaves the value unspecified: only a success's value is read.
  return hresult && *hresult >= 0 && cloaked != 0;
}

bool CoveredFromTestPresent(std::int32_t hresult) { return hresult == kDxgiStatusOccluded; }

}  // namespace gui
