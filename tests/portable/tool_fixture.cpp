#include "tool_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumetra {
namespace fs = std::filesystem;

namespace {
// A run that hangs fails its test instead of the whole suite's time.
constexpr const char* runLimit = "timeout 120";

std::string quoted(const std::string& word) { return "'" + word + "'"; }

ToolResult resultOf(int raw, const fs::path& dir)
{
    ToolResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
    result.out = readFile(dir / "stdout");
    result.err = readFile(dir / "stderr");
    return result;
}
} // namespace

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> all;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

void ToolFixture::SetUp()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("lumetra-" + std::string(test->test_suite_name()) + "-" + test->name() + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void ToolFixture::TearDown() { fs::remove_all(dir); }

ToolResult ToolFixture::run(const std::vector<std::string>& args)
{
    return runWith("XDG_CONFIG_HOME=" + quoted(dir.string() + "/config"), args);
}

ToolResult ToolFixture::runWith(const std::string& environment, const std::vector<std::string>& args,
                                const std::string& before)
{
    std::string command = before + " " + runLimit + " env -u HOME -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME " + environment +
                          " " + quoted(LUMETRA_TOOL);
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    return runShell(command);
}

std::string ToolFixture::toolWords(const std::vector<std::string>& args) const
{
    std::string command = std::string(runLimit) + " env -u HOME -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" +
                          quoted(dir.string() + "/config") + " " + quoted(LUMETRA_TOOL);
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    return command;
}

ToolResult ToolFixture::runShell(const std::string& words)
{
    const std::string command = "cd " + quoted(dir.string()) + " && { " + words + " ; } >" +
                                quoted((dir / "stdout").string()) + " 2>" + quoted((dir / "stderr").string());
    return resultOf(std::system(command.c_str()), dir);
}

pid_t ToolFixture::start(const std::vector<std::string>& args)
{
    const std::string out = (dir / "stdout").string();
    const std::string err = (dir / "stderr").string();
    const std::string configHome = dir.string() + "/config";
    std::fflush(nullptr);
    const pid_t tool = ::fork();
    if (tool != 0)
        return tool;
    if (::chdir(dir.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
        ::_exit(127);
    // Every signal as it is by default, and no core file of a large window.
    for (int number = 1; number < NSIG; ++number)
        ::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::unsetenv("HOME");
    ::unsetenv("DISPLAY");
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(LUMETRA_TOOL)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(LUMETRA_TOOL, argv.data());
    ::_exit(127);
}

ToolResult ToolFixture::finish(pid_t tool)
{
    int raw = 0;
    ::waitpid(tool, &raw, 0);
    return resultOf(raw, dir);
}

} // namespace lumetra
