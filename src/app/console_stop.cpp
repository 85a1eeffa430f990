#include "app/console_stop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/console.h"
#include "platform/system.h"

namespace {

// Windows gives a closing console's handler five seconds before it ends the process.
constexpr auto kLongestWaitForTheFlow = std::chrono::milliseconds(4000);

}  // namespace

struct ConsoleStop::State {
  std::atomic<bool> requested{false};
  std::mutex mutex;
  std::condition_variable ended_changed;
  bool ended = false;

  void OnBreak() {
    requested.store(true, std::memory_order_release);
    std::unique_lock lock(mutex);
    ended_changed.wait_for(lock, kLongestWaitForTheFlow, [this] { return ended; });
  }
};

ConsoleStop::ConsoleStop() : state_(std::make_shared<State>()), previous_(CurrentFeed()) {
  BindThreadFeed(this);
  platform::Sys().console.SetBreakHandler([state = state_] { state->OnBreak(); });
}

ConsoleStop::~ConsoleStop() {
  BindThreadFeed(previous_);
  platform::Sys().console.SetBreakHandler({});
  {
    std::lock_guard lock(state_->mutex);
    state_->ended = true;
  }
  state_->ended_changed.notify_all();
}

bool ConsoleStop::Requested() const { return state_->requested.load(std::memory_order_acquire); }

// The feed below is asked first, and always: what it does when asked must not depend on
// whether a break came.
bool ConsoleStop::IsCancelled() {
  const bool below = previous_ != nullptr && previous_->IsCancelled();
  return below || Requested();
}

void ConsoleStop::ShowSystem(const gui::SystemView& view) {
  if (previous_ != nullptr) previous_->ShowSystem(view);
}

void ConsoleStop::ShowStatus(const std::wstring& title, const std::wstring& detail) {
  if (previous_ != nullptr) previous_->ShowStatus(title, detail);
}

void ConsoleStop::SetProgress(double fraction, double elapsedSeconds, double remainingSeconds) {
  if (previous_ != nullptr) previous_->SetProgress(fraction, elapsedSeconds, remainingSeconds);
}

void ConsoleStop::AddLine(const std::wstring& text) {
  if (previous_ != nullptr) previous_->AddLine(text);
}

void ConsoleStop::ShowBaseline(const gui::PatternView& baseline, std::uint32_t currentResolution) {
  if (previous_ != nullptr) previous_->ShowBaseline(baseline, currentResolution);
}

void ConsoleStop::AddSample(std::uint32_t requested, double overshootMs, bool afterIdle) {
  if (previous_ != nullptr) previous_->AddSample(requested, overshootMs, afterIdle);
}

void ConsoleStop::ShowSweep(const gui::SweepView& sweep, std::int32_t activeIndex) {
  if (previous_ != nullptr) previous_->ShowSweep(sweep, activeIndex);
}

void ConsoleStop::ShowVerify(const std::vector<gui::CandidateView>& finalists,
                             std::int32_t activeIndex, std::uint32_t targetResolution) {
  if (previous_ != nullptr) previous_->ShowVerify(finalists, activeIndex, targetResolution);
}

void ConsoleStop::ShowItem(const std::wstring& title, const std::wstring& text) {
  if (previous_ != nullptr) previous_->ShowItem(title, text);
}

void ConsoleStop::SetRows(const std::vector<TweakRow>& rows) {
  if (previous_ != nullptr) previous_->SetRows(rows);
}
