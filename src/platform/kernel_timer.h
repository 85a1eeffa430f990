// KernelTimer port: the system timer period (100-ns units) and the process settings
// that keep a request honoured. Owned by the measurement engine; see its adapters.
#pragma once

#include <cstdint>

#include "support/result.h"

namespace platform {

// NtQueryTimerResolution's three values, in its argument order.
struct TimerRange {
  std::uint32_t coarsest = 0;  // largest period the kernel runs at (typically 156250)
  std::uint32_t finest = 0;    // smallest period it accepts
  std::uint32_t current = 0;   // the period the timer runs at now
};

// The process priority class Windows actually granted.
enum class PriorityClass { kRealtime, kHigh, kOther };

// The process's priority class and the calling thread's priority, in Windows' own numbers
// (NORMAL_PRIORITY_CLASS is 0x20, THREAD_PRIORITY_NORMAL 0), kept to be put back.
struct PrioritySnapshot {
  std::uint32_t process_class = 0x20;
  int thread_priority = 0;
};

// What Windows may slow down in a process it thinks nobody watches. Each is opted out of
// in a call of its own: a build that does not know a bit refuses the whole call.
enum class Throttling {
  kExecutionSpeed,   // EcoQoS: lower clocks and efficiency cores for background work
  kTimerResolution,  // Windows 11: a hidden window's timer request is no longer honoured
};

class KernelTimer {
 public:
  virtual ~KernelTimer() = default;
  // NtQueryTimerResolution. Errors: kUnsupported when ntdll lacks the export, kFailed
  // with the NTSTATUS in win32_error otherwise.
  virtual support::Result<TimerRange> Query() = 0;
  // NtSetTimerResolution(period, set): sets (set = true) or releases this process's
  // request and returns the period the kernel reports afterwards. The kernel runs at the
  // finest of all processes' requests, so the value may be finer than `period`; it may
  // also be coarser when the kernel rounds. Errors as Query.
  virtual support::Result<std::uint32_t> Request(std::uint32_t period, bool set) = 0;
  // Asks for the realtime priority class for the process and the highest priority for
  // the calling thread, then reports the class granted: Windows gives kHigh to a process
  // that lacks the privilege. Nothing is restored here: see SavePriority.
  virtual PriorityClass RaiseToRealtime() = 0;
  // The process's class and the calling thread's priority now (GetPriorityClass,
  // GetThreadPriority).
  virtual PrioritySnapshot SavePriority() = 0;
  // Puts back a saved class and thread priority (SetPriorityClass, SetThreadPriority) and
  // reports the class in effect afterwards.
  virtual PriorityClass RestorePriority(const PrioritySnapshot& saved) = 0;
  // Opts the process out of one kind of power throttling (SetProcessInformation with
  // ProcessPowerThrottling and that one bit in the control mask, none in the state mask).
  // False when the function is missing or refuses: Wine refuses both, Windows 10 refuses
  // the timer-resolution bit; there is nothing else to do then.
  virtual bool OptOutOfThrottling(Throttling kind) = 0;
};

}  // namespace platform
