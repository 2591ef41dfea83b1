#include "x11_session.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/png_picture.h"

namespace lumetra {
namespace fs = std::filesystem;

Picture readPng(const fs::path& path)
{
    Picture picture;
    PngPicture read;
    if (!readPngPicture(path, read))
        return picture;
    picture.width = read.width;
    picture.height = read.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = (std::uint32_t{read.rgb[3 * i]} << 16) | (std::uint32_t{read.rgb[3 * i + 1]} << 8) | read.rgb[3 * i + 2];
    return picture;
}

namespace {
// A channel of a visual's pixel widened to eight bits, its low bits zero.
std::uint32_t channelByte(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1)
        ++bits;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<std::uint32_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}
} // namespace

Picture readWindow(Display* display, Window window, int x, int y, int width, int height)
{
    Picture picture;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return picture;
    const Visual* visual = attributes.visual;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            picture.pixels[static_cast<std::size_t>(row) * width + column] =
                visual->c_class == TrueColor
                    ? (channelByte(pixel, visual->red_mask) << 16) | (channelByte(pixel, visual->green_mask) << 8) |
                          channelByte(pixel, visual->blue_mask)
                    : static_cast<std::uint32_t>(pixel);
        }
    XDestroyImage(image);
    return picture;
}

Picture reducedTo(const Picture& picture, int redBits, int greenBits, int blueBits)
{
    auto keep = [](int bits) { return bits >= 8 ? 0xFFu : (0xFFu << (8 - bits)) & 0xFFu; };
    const std::uint32_t mask = (keep(redBits) << 16) | (keep(greenBits) << 8) | keep(blueBits);
    Picture reduced = picture;
    for (std::uint32_t& pixel : reduced.pixels)
        pixel &= mask;
    return reduced;
}

long differingPixels(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height)
        return std::max<long>(static_cast<long>(a.pixels.size()), static_cast<long>(b.pixels.size()));
    long count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        count += a.pixels[i] != b.pixels[i];
    return count;
}

bool XvfbServer::start(const std::vector<std::string>& args, std::string& error,
                       const std::vector<std::string>& launcher)
{
    int ends[2];
    if (pipe(ends) != 0) {
        error = "no pipe";
        return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ends[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 1);
        dup2(devNull, 2);
        std::vector<std::string> words = launcher;
        words.insert(words.end(), {"Xvfb", "-displayfd", std::to_string(ends[1]), "-nolisten", "tcp", "-noreset"});
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (number.empty()) {
        error = "Xvfb did not start";
        stop();
        return false;
    }
    name_ = ":" + number;
    return true;
}

void XvfbServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

Child spawn(const std::vector<std::string>& argv, const std::string& display, const fs::path& dir,
            const std::string& tag, const ChildOptions& options)
{
    Child child;
    child.out = dir / (tag + ".out");
    child.err = dir / (tag + ".err");
    child.pid = fork();
    if (child.pid == 0) {
        const int out = open(child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("XSCREENSAVER_WINDOW");
        for (const std::string& setting : options.setEnvironment) {
            const std::size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        for (const std::string& name : options.unsetEnvironment)
            unsetenv(name.c_str());
        for (int stream : options.closedStreams)
            close(stream);
        std::vector<char*> words;
        for (const std::string& word : argv)
            words.push_back(const_cast<char*>(word.c_str()));
        words.push_back(nullptr);
        execvp(words[0], words.data());
        _exit(127);
    }
    return child;
}

namespace {
void noteEnd(Child& child, int raw)
{
    child.ended = true;
    child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    child.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
}
} // namespace

bool waitForExit(Child& child, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!child.ended) {
        int raw = 0;
        const pid_t done = waitpid(child.pid, &raw, WNOHANG);
        if (done == child.pid) {
            noteEnd(child, raw);
            break;
        }
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return child.ended;
        sleepSeconds(0.01);
    }
    return true;
}

bool stillRunning(Child& child) { return !waitForExit(child, 0); }

void killChild(Child& child)
{
    if (child.pid > 0 && !child.ended) {
        kill(child.pid, SIGKILL);
        int raw = 0;
        waitpid(child.pid, &raw, 0);
        child.ended = true;
    }
}

std::vector<std::string> linesOf(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string waitForLine(const fs::path& path, const std::function<bool(const std::string&)>& match, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        for (const std::string& line : linesOf(path))
            if (match(line))
                return line;
        if (std::chrono::steady_clock::now() > deadline)
            return {};
        sleepSeconds(0.02);
    }
}

void sleepSeconds(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

} // namespace lumetra
