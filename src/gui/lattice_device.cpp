#include "gui/lattice_device.h"

namespace gui {

std::string LatticeRefusal(const LatticeDevice& device) {
  if (!device.featureLevel10) return "The Direct3D device is below feature level 10.0.";
  if (device.software) {
    return "The Direct3D device is a software rasteriser: the lattice would be ray-marched on "
           "the processor the measurement runs on.";
  }
  return {};
}

}  // namespace gui
