#pragma once
// Runs the lumetra tool as a user would, in a scratch folder of the test's own
// that also holds its settings folder, with no display and no home folder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumetra {

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const std::filesystem::path& path);
std::vector<std::string> linesOf(const std::string& text);

class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The tool with these arguments, each passed as one word.
    ToolResult run(const std::vector<std::string>& args);

    std::filesystem::path dir;
};

} // namespace lumetra
