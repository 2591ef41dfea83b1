// The store on the in-memory key: the shared cases, and the order of the
// calls that make up each transaction.
#include <string>
#include <vector>

#include "fake_settings_key.h"
#include "store_backend.h"

namespace lumetra {
namespace {
struct FakeBackend : StoreBackend {
    FakeSettingsKey fake;

    SettingsKey& key() override { return fake; }
    bool keyExists() override { return fake.exists; }
    void putNumber(const char* name, std::uint32_t number) override { fake.put(name, {name, true, number}); }
    void putString(const char* name, const char*) override { fake.put(name, {name, false, 0}); }
    std::optional<std::uint32_t> storedNumber(const char* name) override
    {
        const FakeStoredValue* value = fake.find(name);
        if (!value || !value->isNumber)
            return std::nullopt;
        return value->number;
    }
};

std::unique_ptr<StoreBackend> makeFakeBackend() { return std::make_unique<FakeBackend>(); }

using Calls = std::vector<std::string>;

class StoreTransactions : public ::testing::Test {
protected:
    SaverSettings settings; // the record that the loads and saves work on
    FakeSettingsKey key;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Fake, SettingsStoreCases,
                         ::testing::Values(StoreBackendMaker{"fake", &makeFakeBackend}));

TEST_F(StoreTransactions, LoadOpensAndClosesTheKeyForEachValueInOrder)
{
    key.exists = true;
    settings = loadSettings(key, settings);
    Calls expected;
    for (const char* name : {"RadiusFactor", "ImagesPerSec", "JoinTheDots", "ObjectShape", "ObjectRotation",
                             "ColourOption", "ZoomOption", "EndDelay"}) {
        expected.push_back("open");
        expected.push_back(std::string("read ") + name);
        expected.push_back("close");
    }
    EXPECT_EQ(expected, key.calls);
    EXPECT_EQ(0, key.creates);
}

TEST_F(StoreTransactions, LoadOfAMissingKeyStopsAtEveryOpen)
{
    settings = loadSettings(key, settings);
    EXPECT_EQ(Calls(8, "open failed"), key.calls);
    EXPECT_EQ(0, key.creates);
    EXPECT_FALSE(key.exists);
}

TEST_F(StoreTransactions, EachSaveCreatesWritesAndCloses)
{
    settings.radiusFactor = 0.29;
    settings.stepInterval = 142;
    settings.joinTheDots = 1;
    settings.endDelay = 0;
    saveRadiusFactor(key, settings);
    saveImagesPerSec(key, settings);
    saveJoinTheDots(key, settings);
    saveEndDelay(key, settings);
    saveObjectShape(key, 6);
    saveObjectRotation(key, 10);
    saveZoomOption(key, 0x122);
    saveColourOption(key, 30);
    EXPECT_EQ((Calls{"create", "write RadiusFactor=29",   "close", "create", "write ImagesPerSec=7", "close",
                     "create", "write JoinTheDots=1",     "close", "create", "write EndDelay=0",     "close",
                     "create", "write ObjectShape=6",     "close", "create", "write ObjectRotation=10", "close",
                     "create", "write ZoomOption=290",    "close", "create", "write ColourOption=30", "close"}),
              key.calls);
}

TEST_F(StoreTransactions, FailedCreateWritesNothingAndTheNextSaveStillRuns)
{
    key.failingCreates = 1;
    saveJoinTheDots(key, settings);
    saveColourOption(key, 50);
    EXPECT_EQ((Calls{"create failed", "create", "write ColourOption=50", "close"}), key.calls);
    EXPECT_EQ(nullptr, key.find("JoinTheDots"));
}

TEST_F(StoreTransactions, FailedWriteStillClosesTheKey)
{
    key.failWrites = true;
    saveEndDelay(key, settings);
    EXPECT_EQ((Calls{"create", "write failed", "close"}), key.calls);
}

// A key that exists but refuses to open (no access) is a missing key too.
TEST_F(StoreTransactions, KeyThatCannotBeOpenedLeavesTheRecord)
{
    key.put("JoinTheDots", {"JoinTheDots", true, 0});
    key.failOpens = true;
    settings.joinTheDots = 1;
    settings.radiusFactor = 2.0;
    settings = loadSettings(key, settings);
    EXPECT_EQ(1, settings.joinTheDots);
    EXPECT_EQ(0.08, settings.radiusFactor);
}

} // namespace lumetra
