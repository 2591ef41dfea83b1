#include "files/output/output_file.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "files/output/replacement_file.h"

namespace lumetra {
namespace {
constexpr std::size_t gatherBytes = 1 << 16;

bool writeAll(int fd, const char* at, std::size_t count, std::string& failure)
{
    while (count > 0) {
        const ssize_t put = ::write(fd, at, count);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            failure = put < 0 ? std::strerror(errno) : "no more bytes were taken";
            return false;
        }
        at += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}
} // namespace

OutputFile::OutputFile(const OutputPlace& place)
{
    if (!place.problem.empty()) {
        fail(place.problem);
        return;
    }
    if (!place.standardOutput) {
        file = std::make_unique<ReplacementFile>(place);
        if (!file->problem().empty())
            fail(file->problem());
    }
    gathered.reserve(gatherBytes);
}

OutputFile::~OutputFile() = default;

const std::string& OutputFile::problem() const { return failure; }

bool OutputFile::fail(const std::string& why)
{
    if (failure.empty())
        failure = why;
    return false;
}

bool OutputFile::write(const void* bytes, std::size_t count)
{
    if (!failure.empty())
        return false;
    const char* at = static_cast<const char*>(bytes);
    if (gathered.size() + count > gatherBytes && !flush())
        return false;
    if (count >= gatherBytes) {
        if (file)
            return file->write(at, count) || fail(file->problem());
        std::string why;
        return writeAll(STDOUT_FILENO, at, count, why) || fail(why);
    }
    gathered.insert(gathered.end(), at, at + count);
    return true;
}

bool OutputFile::flush()
{
    if (gathered.empty())
        return true;
    bool done = false;
    std::string why;
    if (file) {
        done = file->write(gathered.data(), gathered.size());
        why = file->problem();
    } else {
        done = writeAll(STDOUT_FILENO, gathered.data(), gathered.size(), why);
    }
    gathered.clear();
    return done || fail(why);
}

bool OutputFile::finish()
{
    if (!failure.empty() || !flush())
        return false;
    if (file)
        return file->commit() || fail(file->problem());
    return true;
}

} // namespace lumetra
