#pragma once
// The settings store's cases run against every key backend: the in-memory
// fake here, the settings file on a temporary folder, and the registry under
// Wine. A backend suite supplies a factory for a fresh, empty place (no key
// at all) and instantiates the cases with it:
//
//   std::unique_ptr<StoreBackend> makeMyBackend();
//   INSTANTIATE_TEST_SUITE_P(Mine, SettingsStoreCases,
//                            ::testing::Values(StoreBackendMaker{"mine", &makeMyBackend}));
//
// and links the object library lumetra_store_cases.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {

// One place that holds the settings key, with ways to set it up and look at
// it that go around the key under test, as another program (regedit, a text
// editor) would. Destroying it removes whatever the test left there.
struct StoreBackend {
    virtual ~StoreBackend() = default;
    // The key under test, in the place.
    virtual SettingsKey& key() = 0;
    // Whether the key itself exists.
    virtual bool keyExists() = 0;
    // Stores a 4-byte number (REG_DWORD), creating the key if it is missing.
    virtual void putNumber(const char* name, std::uint32_t number) = 0;
    // Stores a string (REG_SZ) under the name, creating the key if it is missing.
    virtual void putString(const char* name, const char* text) = 0;
    // The 4-byte number stored under the name; nullopt when there is none.
    virtual std::optional<std::uint32_t> storedNumber(const char* name) = 0;
};

// Every field of the record, each compared on its own so that a failure names it.
void expectSettings(const SaverSettings& expected, const SaverSettings& actual);

// A backend's name (it ends the names of its cases) and its factory.
struct StoreBackendMaker {
    const char* name;
    std::unique_ptr<StoreBackend> (*make)();
};
inline void PrintTo(const StoreBackendMaker& maker, std::ostream* out) { *out << maker.name; }

class SettingsStoreCases : public ::testing::TestWithParam<StoreBackendMaker> {
protected:
    void SetUp() override { backend = GetParam().make(); }
    void TearDown() override { backend.reset(); }

    SettingsKey& key() { return backend->key(); }

    SaverSettings settings; // the record that the loads and saves work on
    std::unique_ptr<StoreBackend> backend;
};

} // namespace lumetra
