// The timer services stopped while the executable they run is replaced, and started again
// afterwards: exactly those that were stopped, also when the other one would not stop.
#pragma once

#include <string>
#include <vector>

namespace update {

class StoppedServices {
 public:
  // Stops "Veltrane" and then "Quantick" where they run. False when one did not stop;
  // those already stopped are then running again.
  bool StopRunning();
  // Starts again what this stopped; true when all of it runs. What did not start is kept
  // for another try (on the previous file, once that is back).
  bool StartAgain();
  bool StoppedAny() const { return !stopped_.empty(); }

 private:
  std::vector<std::wstring> stopped_;
};

}  // namespace update
