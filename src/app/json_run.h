// The result part of the --benchmark and --install documents: what the run measured and
// chose, and what the install did.
#pragma once

#include "app/json_writer.h"

// "run" (null when nothing was measured) and, with `install`, "install".
void WriteRunResult(JsonWriter& json, bool install);
