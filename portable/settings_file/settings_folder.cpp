#include "portable/settings_file/settings_folder.h"

#include <cerrno>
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

bool makeFolders(const std::string& folder, std::string& problem)
{
    if (isFolder(folder))
        return true;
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
