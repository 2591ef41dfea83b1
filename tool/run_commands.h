#pragma once
// The headless saver runs: the finished window as a PNG, or every event as text.
#include "tool/tool_options.h"

namespace lumetra {

int renderCommand(const RunOptions& options, const std::string& outPath);
int traceCommand(const RunOptions& options);
int settingsCommand(const RunOptions& options);

} // namespace lumetra
