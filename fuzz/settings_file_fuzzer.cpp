// The Linux build's settings file, written by anyone: any bytes as the
// file. Each input is read as the saver reads it, then one value is saved over
// it through the settings file key, and the promises of the file's form are
// checked (settings_file_checks.h): the text is kept byte for byte, a save
// changes the one value and no other (a text without a header gets one, and
// its lines then count), a file in no form that is read is never written, and
// a load after the save reads what was saved.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/settings_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    // The first five bytes choose the save: which value and what number.
    FuzzInput input(data, size);
    const auto saved = static_cast<StoredValue>(input.byte() % storedValueCount);
    const std::uint32_t number = input.number();
    checkSettingsFileBytes(std::string(reinterpret_cast<const char*>(data) + input.at, input.left()), saved, number);
    return 0;
}
