// Ctrl+C, Ctrl+Break or the console closing while a console command runs.
//
// Windows' default answer to these ends the process at once: a timer service the
// measurement paused would stay stopped until the next boot, and the exit code would say
// nothing of a stop. While a ConsoleStop lives, the break instead cancels the thread's feed,
// as the window's Stop does, so the command ends through its own flow and puts back what
// it paused. The handler then waits (a few seconds at most) for the flow to end, because
// Windows ends the process as soon as the handler of a closing console returns.
#pragma once

#include <memory>

#include "app/feed.h"

class ConsoleStop final : public gui::Feed {
 public:
  // Installs the break handler and binds itself over the thread's feed, which it forwards to.
  ConsoleStop();
  // Rebinds the previous feed, removes the handler and lets a waiting handler return.
  ~ConsoleStop() override;
  ConsoleStop(const ConsoleStop&) = delete;
  ConsoleStop& operator=(const ConsoleStop&) = delete;

  // A break arrived while this lived.
  bool Requested() const;

  void ShowSystem(const gui::SystemView& view) override;
  void ShowStatus(const std::wstring& title, const std::wstring& detail) override;
  void SetProgress(double fraction, double elapsedSeconds, double remainingSeconds) override;
  void AddLine(const std::wstring& text) override;
  void ShowBaseline(const gui::PatternView& baseline, std::uint32_t currentResolution) override;
  void AddSample(std::uint32_t requested, double overshootMs, bool afterIdle) override;
  void ShowSweep(const gui::SweepView& sweep, std::int32_t activeIndex) override;
  void ShowVerify(const std::vector<gui::CandidateView>& finalists, std::int32_t activeIndex,
                  std::uint32_t targetResolution) override;
  void ShowItem(const std::wstring& title, const std::wstring& text) override;
  void SetRows(const std::vector<TweakRow>& rows) override;
  bool IsCancelled() override;

 private:
  struct State;
  // Shared with the handler, which Windows may still be running on its own thread after
  // this object is gone.
  std::shared_ptr<State> state_;
  gui::Feed* previous_;
};
