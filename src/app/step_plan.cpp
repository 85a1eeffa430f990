#include "app/step_plan.h"

#include <optional>

#include "app/feed.h"
#include "app/output.h"
#include "app/plan_tools.h"
#include "app/thread_context.h"
#include "platform/recording_view.h"
#include "service/service_values.h"
#include "support/text_match.h"
#include "tweaks/tweak_records.h"

namespace {

// Settings that Windows reads only at start-up: a change waits for a restart.
constexpr const wchar_t* kReadAtStartUp[] = {L"\\threaddpcenable", L"\\hwschmode",
                                             L"disable-mmagent", L"automaticmanagedpagefile",
                                             L"\\globaltimerresolutionrequests"};

// The values under the product key that are the timer's settings rather than records.
constexpr const wchar_t* kProductSettings[] = {kDesiredResolution, kResolutionPinned,
                                               kInstallPathValue};

// The step's own bookkeeping (its records under the product key, the data folder its log
// lines need) and the visibility of a power setting in Power Options are not settings the
// step tunes.
bool IsBookkeeping(const platform::RecordedWrite& write) {
  if (write.setting == L"File " + DataFolder()) return true;
  const std::wstring setting = support::LowerCase(write.setting);
  const std::wstring product = support::LowerCase(std::wstring(L"HKLM\\") + kProductKey + L"\\");
  if (setting.rfind(product, 0) == 0) {
    for (const wchar_t* value : kProductSettings) {
      if (setting == product + support::LowerCase(value)) return false;
    }
    return true;
  }
  if (setting.find(L"\\powersettings\\") != std::wstring::npos && setting.size() >= 11 &&
      setting.compare(setting.size() - 11, 11, L"\\attributes") == 0) {
    return true;
  }
  return setting.rfind(L"power setting ", 0) == 0 &&
         setting.compare(setting.size() - 11, 11, L" attributes") == 0;
}

bool ReadAtStartUp(const std::wstring& setting) {
  const std::wstring lower = support::LowerCase(setting);
  for (const wchar_t* needle : kReadAtStartUp) {
    if (lower.find(needle) != std::wstring::npos) return true;
  }
  return false;
}

// A tool's command line as the user reads it: the program's name, not its folder.
std::wstring Shown(const std::wstring& setting) {
  if (setting.empty() || setting[0] != L'"') return setting;
  const std::size_t close = setting.find(L'"', 1);
  if (close == std::wstring::npos) return setting;
  const std::wstring path = setting.substr(1, close - 1);
  const std::size_t slash = path.find_last_of(L'\\');
  return path.substr(slash == std::wstring::npos ? 0 : slash + 1) + setting.substr(close + 1);
}

// Follows the step's rows as it publishes them: what is written while a row runs (or
// before the next one starts) belongs to that row.
class PlanFeed final : public gui::Feed {
 public:
  explicit PlanFeed(const platform::RecordingView& view) : view_(view) {}

  void ShowSystem(const gui::SystemView&) override {}
  void ShowStatus(const std::wstring&, const std::wstring&) override {}
  void SetProgress(double, double, double) override {}
  void AddLine(const std::wstring&) override {}
  void ShowBaseline(const gui::PatternView&, std::uint32_t) override {}
  void AddSample(std::uint32_t, double, bool) override {}
  void ShowSweep(const gui::SweepView&, std::int32_t) override {}
  void ShowVerify(const std::vector<gui::CandidateView>&, std::int32_t, std::uint32_t) override {}
  void ShowItem(const std::wstring&, const std::wstring&) override {}
  bool IsCancelled() override { return false; }

  void SetRows(const std::vector<TweakRow>& rows) override {
    if (written_.size() < rows.size()) written_.resize(rows.size());
    if (running_) Claim(*running_);
    rows_ = rows;
    running_.reset();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].state == kRowRunning) running_ = i;
    }
  }

  const std::vector<TweakRow>& rows() const { return rows_; }
  const std::vector<std::vector<platform::RecordedWrite>>& written() const { return written_; }
  // What was written outside every row.
  std::vector<platform::RecordedWrite> Unclaimed() const {
    return {view_.writes().begin() + static_cast<std::ptrdiff_t>(claimed_), view_.writes().end()};
  }

 private:
  void Claim(std::size_t row) {
    const auto& writes = view_.writes();
    for (; claimed_ < writes.size(); ++claimed_) written_[row].push_back(writes[claimed_]);
  }

  const platform::RecordingView& view_;
  std::vector<TweakRow> rows_;
  std::optional<std::size_t> running_;
  std::vector<std::vector<platform::RecordedWrite>> written_;
  std::size_t claimed_ = 0;
};

PlanStatus StatusOf(const platform::RecordedWrite& write) {
  if (write.before == write.after) return PlanStatus::kAlreadySet;
  return ReadAtStartUp(write.setting) ? PlanStatus::kNeedsRestart : PlanStatus::kChange;
}

// A step that writes the same value twice (a settings file before and after a scan) shows
// it once.
bool Planned(const StepPlan& plan, const std::wstring& id, const std::wstring& setting,
             const std::wstring& target) {
  for (const PlanRow& row : plan.rows) {
    if (row.id == id && row.setting == setting && row.target == target) return true;
  }
  return false;
}

void AddRows(StepPlan& plan, const std::wstring& id, const std::wstring& title,
             const std::wstring& detail, bool failed,
             const std::vector<platform::RecordedWrite>& writes) {
  bool any = false;
  for (const platform::RecordedWrite& write : writes) {
    if (IsBookkeeping(write) || Planned(plan, id, Shown(write.setting), write.after)) continue;
    any = true;
    plan.rows.push_back({id, title, Shown(write.setting), write.before, write.after,
                         failed ? PlanStatus::kNotSupported : StatusOf(write)});
  }
  if (any) return;
  // A row that writes nothing: what it found is already as the step wants it, or the
  // step cannot do it here.
  plan.rows.push_back({id, title, title, detail, detail,
                       failed ? PlanStatus::kNotSupported : PlanStatus::kAlreadySet});
}

// Binds the view and the feed to this thread alone for one scope, without dwelling: the
// window plans on a thread of its own while other threads write the machine for real.
class PlanScope {
 public:
  PlanScope(platform::RecordingView& view, gui::Feed* feed)
      : system_(view.system()),
        dwell_(CurrentThreadContext().dwellEnabled),
        feed_(CurrentThreadContext().feed) {
    CurrentThreadContext().dwellEnabled = false;
    BindThreadFeed(feed);
  }
  ~PlanScope() {
    BindThreadFeed(feed_);
    CurrentThreadContext().dwellEnabled = dwell_;
  }
  PlanScope(const PlanScope&) = delete;
  PlanScope& operator=(const PlanScope&) = delete;

 private:
  platform::ScopedThreadSystem system_;
  bool dwell_;
  gui::Feed* feed_;
};

}  // namespace

void RunAgainstView(const std::function<void()>& work) {
  platform::RecordingView view(platform::Sys(), LogPath(), PlannedToolEffect);
  PlanScope scope(view, nullptr);
  work();
}

const wchar_t* PlanStatusText(PlanStatus status) {
  switch (status) {
    case PlanStatus::kChange:
      return L"change";
    case PlanStatus::kAlreadySet:
      return L"already set";
    case PlanStatus::kNotSupported:
      return L"not supported here";
    case PlanStatus::kNeedsRestart:
      return L"needs a restart";
  }
  return L"change";
}

int StepPlan::Count(PlanStatus status) const {
  int count = 0;
  for (const PlanRow& row : rows) count += row.status == status ? 1 : 0;
  return count;
}

StepPlan PlanStepWork(const std::wstring& step, const std::wstring& title,
                      const std::function<bool()>& apply) {
  platform::RecordingView view(platform::Sys(), LogPath(), PlannedToolEffect);
  PlanFeed feed(view);
  bool applied = false;
  {
    PlanScope scope(view, &feed);
    applied = apply();
    feed.SetRows(feed.rows());
  }
  StepPlan plan{step, title, {}, {}};
  const auto& rows = feed.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& writes =
        i < feed.written().size() ? feed.written()[i] : std::vector<platform::RecordedWrite>{};
    AddRows(plan, rows[i].id, rows[i].title, rows[i].detail, rows[i].state == kRowFailed, writes);
  }
  std::vector<platform::RecordedWrite> unclaimed;
  for (const platform::RecordedWrite& write : feed.Unclaimed()) {
    if (!IsBookkeeping(write)) unclaimed.push_back(write);
  }
  if (rows.empty() || !unclaimed.empty()) {
    AddRows(plan, step, title, title, !applied && rows.empty(), unclaimed);
    // A step without rows that writes nothing has nothing to show but whether it can run.
    if (rows.empty() && unclaimed.empty() && applied)
      plan.rows.back().status = PlanStatus::kAlreadySet;
  }
  return plan;
}
