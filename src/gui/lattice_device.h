// Whether the lattice view may run on a Direct3D device. The view ray-marches a 128-cell
// cube for every pixel of every frame: a graphics card does that in a moment, but on a
// software device (WARP, or the basic display adapter of a PC without its graphics
// driver) the processor does it, and a measurement of the timer runs on that processor.
#pragma once

#include <string>

namespace gui {

struct LatticeDevice {
  bool featureLevel10 = true;  // Direct3D feature level 10.0 or above
  bool software = false;       // rasterised on the processor
};

// Empty when the lattice may run; otherwise why not, for the log (the panel then shows
// its message and everything else draws).
std::string LatticeRefusal(const LatticeDevice& device);

}  // namespace gui
