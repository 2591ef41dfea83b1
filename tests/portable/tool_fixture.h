#pragma once
// Runs the lumetra tool as a user would, in a scratch folder of the test's own
// that also holds its settings folder, with no display and no home folder.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumetra {

struct ToolResult {
    int status = -1; // the exit status; 128 + N when signal N ended it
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
    // The same in another environment: words for env, such as "HOME=home"
    // (the settings folder of the usual environment is then not set), after
    // a shell command that readies the run, such as "ulimit -f 8 &&".
    ToolResult runWith(const std::string& environment, const std::vector<std::string>& args,
                       const std::string& before = "");
    // Shell words that run the tool with these arguments in the usual
    // environment, for a test that runs several at once with runShell.
    std::string toolWords(const std::vector<std::string>& args) const;
    ToolResult runShell(const std::string& words);
    // The tool started and left running, in the usual environment and the
    // test's folder, with every signal as it is by default and no core
    // files; finish waits for it.
    pid_t start(const std::vector<std::string>& args);
    ToolResult finish(pid_t tool);

    std::filesystem::path dir;
};

} // namespace lumetra
