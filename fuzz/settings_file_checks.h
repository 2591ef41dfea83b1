#pragma once
// What the settings file promises for any bytes, checked by both settings
// file fuzzers: the small one, which mutates the bytes themselves, and the
// large one, which builds files of many megabytes from a recipe. A broken
// promise aborts (FUZZ_CHECK).
#include <cstdint>
#include <string>

#include "settings/record/saver_settings.h"

namespace lumetra {

// The bytes as the settings file: read as the saver reads it, then the one
// value saved over it through the settings file key, then read again.
void checkSettingsFileBytes(const std::string& bytes, StoredValue saved, std::uint32_t number);

} // namespace lumetra
