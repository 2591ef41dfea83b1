#include "fake_settings_key.h"

namespace lumetra {
namespace {
std::string lowerCase(const char* name)
{
    std::string lower;
    for (; *name; ++name)
        lower.push_back(*name >= 'A' && *name <= 'Z' ? static_cast<char>(*name - 'A' + 'a') : *name);
    return lower;
}
} // namespace

bool FakeSettingsKey::openExisting()
{
    if (failOpens || !exists) {
        calls.push_back("open failed");
        return false;
    }
    calls.push_back("open");
    isOpen = true;
    return true;
}

bool FakeSettingsKey::createOrOpen()
{
    if (failingCreates > 0) {
        --failingCreates;
        calls.push_back("create failed");
        return false;
    }
    calls.push_back("create");
    ++creates;
    exists = true;
    isOpen = true;
    return true;
}

bool FakeSettingsKey::readNumber(const char* name, std::uint32_t& number)
{
    calls.push_back(std::string("read ") + name + (isOpen ? "" : " (closed)"));
    const FakeStoredValue* value = find(name);
    if (!isOpen || !value || !value->isNumber)
        return false;
    number = value->number;
    return true;
}

bool FakeSettingsKey::writeNumber(const char* name, std::uint32_t number)
{
    if (failWrites) {
        calls.push_back("write failed");
        return false;
    }
    calls.push_back(std::string("write ") + name + "=" + std::to_string(number) + (isOpen ? "" : " (closed)"));
    if (!isOpen)
        return false;
    put(name, {name, true, number});
    return true;
}

void FakeSettingsKey::close()
{
    calls.push_back(isOpen ? "close" : "close (closed)");
    isOpen = false;
}

void FakeSettingsKey::put(const char* name, const FakeStoredValue& value)
{
    exists = true;
    auto found = values.find(lowerCase(name));
    if (found == values.end()) {
        values.emplace(lowerCase(name), value);
    } else {
        // The registry keeps the name as it was first written.
        std::string firstName = found->second.name;
        found->second = value;
        found->second.name = firstName;
    }
}

const FakeStoredValue* FakeSettingsKey::find(const char* name) const
{
    auto found = values.find(lowerCase(name));
    return found == values.end() ? nullptr : &found->second;
}

} // namespace lumetra
