#include "measure/priority_scope.h"

#include "app/output.h"
#include "platform/system.h"

PriorityScope::PriorityScope() : saved_(platform::Sys().kernel_timer.SavePriority()) {}

PriorityScope::~PriorityScope() {
  const platform::PriorityClass now = platform::Sys().kernel_timer.RestorePriority(saved_);
  // The log says what Windows reports afterwards, so a class that did not come back shows.
  const wchar_t* word = now == platform::PriorityClass::kRealtime ? L"realtime"
                        : now == platform::PriorityClass::kHigh   ? L"high"
                                                                  : L"normal";
  AppendLog(Format(L"Priority after the measurement: %ls", word));
}
