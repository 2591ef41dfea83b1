// Reads Lumetra.scr's version and manifest as Windows does: the version
// resource (numbers and strings) and the manifest's identity carry the
// project's version, and the manifest names every Windows from Vista to 11,
// so that each of them runs the saver without its compatibility shims.
//
//   version_check Lumetra.scr MAJOR.MINOR[.PATCH]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

void fail(const std::string& what)
{
    std::printf("FAILED: %s\n", what.c_str());
    ++failures;
}

void checkVersionResource(const char* file, const char* text, WORD major, WORD minor, WORD patch)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> data(size ? size : 1);
    if (!size || !GetFileVersionInfoA(file, 0, size, data.data())) return fail("no version resource");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed)
        return fail("no fixed version information");
    const DWORD high = MAKELONG(minor, major), low = MAKELONG(0, patch);
    if (fixed->dwFileVersionMS != high || fixed->dwFileVersionLS != low) fail("the file version's numbers differ");
    if (fixed->dwProductVersionMS != high || fixed->dwProductVersionLS != low)
        fail("the product version's numbers differ");
    // The names that Explorer's Details and Apps & Features show.
    const struct {
        const char* name;
        const char* expected;
    } strings[] = {{"FileVersion", text},
                   {"ProductVersion", text},
                   {"CompanyName", "The Lumetra developers"},
                   {"LegalCopyright", "Copyright (c) 2026 The Lumetra developers"}};
    for (const auto& [name, expected] : strings) {
        const std::string path = std::string("\\StringFileInfo\\080904B0\\") + name;
        char* value = nullptr;
        if (!VerQueryValueA(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            fail(std::string("no ") + name + " string");
        else if (std::strcmp(value, expected) != 0)
            fail(std::string(name) + " is \"" + value + "\", not \"" + expected + "\"");
    }
}

void checkManifest(const char* file, WORD major, WORD minor, WORD patch)
{
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return fail("cannot read the file's resources");
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    const char* bytes = found ? static_cast<const char*>(LockResource(LoadResource(module, found))) : nullptr;
    if (!bytes) return fail("no manifest");
    const std::string manifest(bytes, SizeofResource(module, found));
    char identity[96];
    std::snprintf(identity, sizeof identity, "name=\"Lumetra.ScreenSaver\" version=\"%u.%u.%u.0\"", major, minor,
                  patch);
    if (manifest.find(identity) == std::string::npos) fail(std::string("the manifest's identity is not ") + identity);
    const struct {
        const char* windows;
        const char* id;
    } supported[] = {{"Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"},
                     {"7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
                     {"8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
                     {"8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
                     {"10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}};
    for (const auto& os : supported)
        if (manifest.find(std::string("<supportedOS Id=\"") + os.id + "\"/>") == std::string::npos)
            fail(std::string("the manifest does not name Windows ") + os.windows);
    FreeLibrary(module);
}

} // namespace

int main(int argc, char** argv)
{
    unsigned major = 0, minor = 0, patch = 0;
    if (argc != 3 || std::sscanf(argv[2], "%u.%u.%u", &major, &minor, &patch) < 2) {
        std::printf("usage: version_check Lumetra.scr MAJOR.MINOR[.PATCH]\n");
        return 2;
    }
    checkVersionResource(argv[1], argv[2], WORD(major), WORD(minor), WORD(patch));
    checkManifest(argv[1], WORD(major), WORD(minor), WORD(patch));
    if (failures == 0) std::printf("version %s and the manifest of Vista to 11\n", argv[2]);
    return failures == 0 ? 0 : 1;
}
