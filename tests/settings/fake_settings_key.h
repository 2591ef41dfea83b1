#pragma once
// An in-memory key that writes down every call the store makes, so that the
// one-value transactions (open, read or write, close) can be checked in order.
// Names match without regard to case, as in the registry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/store/settings_store.h"

namespace lumetra {

struct FakeStoredValue {
    std::string name;       // as it was first written
    bool isNumber = true;   // false: a string, which no read takes as a number
    std::uint32_t number = 0;
};

class FakeSettingsKey : public SettingsKey {
public:
    bool openExisting() override;
    bool createOrOpen() override;
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override;

    void put(const char* name, const FakeStoredValue& value);
    const FakeStoredValue* find(const char* name) const;

    bool exists = false;
    // How many of the next createOrOpen calls fail.
    int failingCreates = 0;
    bool failWrites = false;
    bool failOpens = false;

    // "open", "open failed", "create", "create failed", "read Name",
    // "write Name=number", "write failed", "close"; a read, write or close
    // on a key that is not open is written down with "(closed)".
    std::vector<std::string> calls;
    int creates = 0;

private:
    bool isOpen = false;
    std::map<std::string, FakeStoredValue> values; // by lower-case name
};

} // namespace lumetra
