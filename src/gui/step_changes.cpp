#include "gui/step_changes.h"

#include <chrono>

namespace gui {

void StepChanges::Read(const GuiHost& host, int step) {
  loading_ = step;
  wanted_ = -1;
  load_ = std::async(std::launch::async, [step, plan = host.planStep] {
    StepPlan read;
    try {
      if (plan) read = plan(step);
    } catch (...) {
      read.rows.clear();
    }
    if (read.rows.empty() && read.note.empty()) read.note = L"The changes could not be read.";
    return read;
  });
}

void StepChanges::Open(const GuiHost& host, int step) {
  if (Reading()) {
    wanted_ = step;
    return;
  }
  plan_.reset();
  list_.Wheel(-1e9f);
  Read(host, step);
}

bool StepChanges::Poll(const GuiHost& host) {
  if (!Reading() || load_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return false;
  }
  plan_ = load_.get();
  planStep_ = loading_;
  if (wanted_ >= 0) {
    plan_.reset();
    list_.Wheel(-1e9f);
    Read(host, wanted_);
  }
  return true;
}

}  // namespace gui
