// What the window's loop does next, decided from what it can see: draw a frame, sleep in
// the message wait, or wait a moment and rebuild lost surfaces. A window nobody can see
// costs no frames, and a visible one draws only while something on it changes, so a
// program left in the tray or on a still screen stays idle.
#pragma once

namespace gui {

struct LoopView {
  bool visible = true;  // shown, not hidden to the tray
  bool minimized = false;
  bool occluded = false;  // nothing of it shows: covered, locked or cloaked (WindowExposure)
  bool surfaces = true;   // the drawing layer is ready
  bool changing = false;  // an animation or transition runs, a feed changed, input or resize
  // The last frame drew a lattice: it turns with time, so it is an animation of its own.
  bool lattice = false;
};

enum class LoopAction {
  kDraw,         // draw and present one frame (vsync paces it)
  kWait,         // sleep until the next message or timer
  kRebuildSoon,  // wait up to kRebuildDelayMs for a message, then rebuild the surfaces
};

inline constexpr unsigned kRebuildDelayMs = 100;
// While hidden the loop still reads the signals again this often: DWM sends nothing when a
// window is uncloaked, and an occlusion message may be missed while the device is rebuilt.
inline constexpr unsigned kOccludedRecheckMs = 500;

LoopAction NextLoopAction(const LoopView& view);

// Whether anyone can see a window that is shown and not minimized. IsWindowVisible stays
// true behind other windows, on a locked screen and on another virtual desktop, so the
// window listens to what Windows says of each, as each signal comes on its own: the
// session lock notifications, DWM's cloak (another virtual desktop), and the swap chain's
// occlusion status (a present, a test present, or the occlusion status message).
class WindowExposure {
 public:
  void SessionLocked(bool locked) { Set(locked_, locked); }
  void Cloaked(bool cloaked) { Set(cloaked_, cloaked); }
  void Covered(bool covered) { Set(covered_, covered); }
  bool Hidden() const { return locked_ || cloaked_ || covered_; }
  // True once after the window became seen again: the last frame presented may be stale,
  // so one frame is drawn even when nothing changed.
  bool TakeShownAgain();

 private:
  void Set(bool& signal, bool on);

  bool locked_ = false, cloaked_ = false, covered_ = false;
  bool shown_again_ = false;
};

// The frame step: seconds since the last frame, clamped so animations never jump after a
// stall and never run backwards.
double FrameStep(double seconds);

}  // namespace gui
