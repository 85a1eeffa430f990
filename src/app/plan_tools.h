// What the program's own tools would do to a machine that is only being planned: the
// queries run, the rest are logged, and a plan switch or a duplicated plan is kept in the
// view so that the steps read on as they would after the real tool.
#pragma once

#include <string>

#include "platform/recording_view.h"

platform::ToolEffect PlannedToolEffect(const std::wstring& command_line,
                                       platform::RecordingView& view);
