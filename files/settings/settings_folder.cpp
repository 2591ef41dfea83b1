#include "files/settings/settings_folder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <cstring>

#include <sys/stat.h>

namespace lumetra {
namespace {
bool isFolder(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

std::string pathLengthProblem(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return "its path is " + std::to_string(path.size()) + " bytes long, and the system takes at most " +
               std::to_string(PATH_MAX - 1);
    for (std::size_t start = 0; start < path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash - start > NAME_MAX)
            return "a name in its path is " + std::to_string(slash - start) +
                   " bytes long, and the system takes at most " + std::to_string(NAME_MAX);
        start = slash + 1;
    }
    return std::string();
}

bool makeFolders(const std::string& folder, std::string& problem)
{
    if (isFolder(folder))
        return true;
    // A path that the system cannot take whole fails only once its folders
    // are made, one by one; it is refused before any of them is.
    problem = pathLengthProblem(folder);
    if (!problem.empty())
        return false;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = slash == std::string::npos ? folder : folder.substr(0, slash);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            problem = "the folder " + prefix + " cannot be made: " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    if (!isFolder(folder)) {
        problem = folder + " is not a folder";
        return false;
    }
    return true;
}

} // namespace lumetra
