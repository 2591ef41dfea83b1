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
    void SetUp() override { saverSettings = SaverSettings{}; }
    void TearDown() override { saverSettings = SaverSettings{}; }
    FakeSettingsKey key;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Fake, SettingsStoreCases,
                         ::testing::Values(StoreBackendMaker{"fake", &makeFakeBackend}));

TEST_F(StoreTransactions, LoadOpensAndClosesTheKeyForEachValueInOrder)
{
    key.exists = true;
    loadSettings(key);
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
    loadSettings(key);
    EXPECT_EQ(Calls(8, "open failed"), key.calls);
    EXPECT_EQ(0, key.creates);
    EXPECT_FALSE(key.exists);
}

TEST_F(StoreTransactions, EachSaveCreatesWritesAndCloses)
{
    saverSettings.radiusFactor = 0.29;
    saverSettings.stepInterval = 142;
    saverSettings.joinTheDots = 1;
    saverSettings.endDelay = 0;
    saveRadiusFactor(key);
    saveImagesPerSec(key);
    saveJoinTheDots(key);
    saveEndDelay(key);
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
    saveJoinTheDots(key);
    saveColourOption(key, 50);
    EXPECT_EQ((Calls{"create failed", "create", "write ColourOption=50", "close"}), key.calls);
    EXPECT_EQ(nullptr, key.find("JoinTheDots"));
}

TEST_F(StoreTransactions, FailedWriteStillClosesTheKey)
{
    key.failWrites = true;
    saveEndDelay(key);
    EXPECT_EQ((Calls{"create", "write failed", "close"}), key.calls);
}

// A key that exists but refuses to open (no access) is a missing key too.
TEST_F(StoreTransactions, KeyThatCannotBeOpenedLeavesTheRecord)
{
    key.put("JoinTheDots", {"JoinTheDots", true, 0});
    key.failOpens = true;
    saverSettings.joinTheDots = 1;
    saverSettings.radiusFactor = 2.0;
    loadSettings(key);
    EXPECT_EQ(1, saverSettings.joinTheDots);
    EXPECT_EQ(0.08, saverSettings.radiusFactor);
}

} // namespace lumetra
