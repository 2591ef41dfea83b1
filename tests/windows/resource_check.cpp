// Reads the built saver's resources as the system does: the description that
// the display settings list (string 1), the class icon (group 100, one 32 x 32
// image in 16 colours), the version and the manifest, every one of them in
// English (United Kingdom) and nothing in another language.
//
//   resource_check Lumetra.scr
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace lumetra {
namespace {

constexpr WORD englishUk = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK);
int failures = 0;

void fail(const char* what)
{
    std::printf("FAILED: %s\n", what);
    ++failures;
}

const BYTE* resourceData(HMODULE module, LPCSTR type, LPCSTR name, DWORD* size)
{
    HRSRC found = FindResourceExA(module, type, name, englishUk);
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (size) *size = SizeofResource(module, found);
    return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
}

void checkString(HMODULE module)
{
    // Strings come in blocks of 16; string 1 is the second entry of block 1.
    DWORD size = 0;
    const BYTE* block = resourceData(module, MAKEINTRESOURCEA(6), MAKEINTRESOURCEA(1), &size);
    if (!block) return fail("no English (UK) string block 1");
    const WCHAR* entry = reinterpret_cast<const WCHAR*>(block);
    entry += 1 + entry[0]; // past string 0
    const WCHAR expected[] = L"Lumetra";
    const size_t length = entry[0];
    if (length != wcslen(expected) || std::memcmp(entry + 1, expected, length * sizeof(WCHAR)) != 0)
        fail("string 1 is not \"Lumetra\"");
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

void checkIcon(HMODULE module)
{
    DWORD size = 0;
    const BYTE* group = resourceData(module, MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(100), &size);
    if (!group) return fail("no English (UK) icon group 100");
    const auto* header = reinterpret_cast<const GroupIconHeader*>(group);
    if (size < sizeof(GroupIconHeader) + sizeof(GroupIconEntry) || header->type != 1 || header->count != 1)
        return fail("icon group 100 does not hold exactly one icon");
    const auto* entry = reinterpret_cast<const GroupIconEntry*>(group + sizeof(GroupIconHeader));
    if (entry->width != 32 || entry->height != 32 || entry->colourCount != 16)
        fail("the icon is not 32 x 32 in 16 colours");
    DWORD imageSize = 0;
    const BYTE* image = resourceData(module, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(entry->id), &imageSize);
    if (!image || imageSize < sizeof(BITMAPINFOHEADER)) return fail("the icon's image is missing");
    const auto* bitmap = reinterpret_cast<const BITMAPINFOHEADER*>(image);
    if (bitmap->biWidth != 32 || bitmap->biHeight != 64 || bitmap->biBitCount != 4)
        fail("the icon's image is not 32 x 32 with 4 bits per pixel");
    if (!LoadIconA(module, MAKEINTRESOURCEA(100))) fail("the system cannot load icon 100");
}

void checkVersion(HMODULE module)
{
    DWORD size = 0;
    const BYTE* version = resourceData(module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1), &size);
    if (!version || size < sizeof(VS_FIXEDFILEINFO)) return fail("no English (UK) version resource");
    const char needle[] = "080904B0";
    bool found = false;
    for (DWORD i = 0; i + sizeof(needle) * 2 <= size && !found; i += 2) {
        const WCHAR* text = reinterpret_cast<const WCHAR*>(version + i);
        found = true;
        for (size_t c = 0; c + 1 < sizeof(needle); ++c)
            if (text[c] != static_cast<WCHAR>(needle[c])) found = false;
    }
    if (!found) fail("the version strings are not in the English (UK) block");
}

void checkManifest(HMODULE module)
{
    DWORD size = 0;
    const BYTE* manifest = resourceData(module, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), &size);
    if (!manifest) return fail("no English (UK) manifest");
    const char* dpi = "PerMonitorV2";
    const char* controls = "Microsoft.Windows.Common-Controls";
    bool hasDpi = false, hasControls = false;
    for (DWORD i = 0; i < size; ++i) {
        if (i + std::strlen(dpi) <= size && !std::memcmp(manifest + i, dpi, std::strlen(dpi))) hasDpi = true;
        if (i + std::strlen(controls) <= size && !std::memcmp(manifest + i, controls, std::strlen(controls)))
            hasControls = true;
    }
    if (!hasDpi) fail("the manifest does not ask for per-monitor DPI awareness");
    if (!hasControls) fail("the manifest does not ask for the current common controls");
}

BOOL CALLBACK eachLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR)
{
    if (language != englishUk) {
        std::printf("FAILED: a resource in language 0x%04x\n", language);
        ++failures;
    }
    return TRUE;
}
BOOL CALLBACK eachName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR)
{
    EnumResourceLanguagesA(module, type, name, eachLanguage, 0);
    return TRUE;
}
BOOL CALLBACK eachType(HMODULE module, LPSTR type, LONG_PTR)
{
    EnumResourceNamesA(module, type, eachName, 0);
    return TRUE;
}

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc != 2) {
        std::fprintf(stderr, "usage: resource_check Lumetra.scr\n");
        return 2;
    }
    HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::printf("FAILED: cannot load %s\n", argv[1]);
        return 1;
    }
    checkString(module);
    checkIcon(module);
    checkVersion(module);
    checkManifest(module);
    EnumResourceTypesA(module, eachType, 0);
    std::printf("%s\n", failures ? "resources: FAILED" : "resources: all present, all English (UK)");
    return failures ? 1 : 0;
}
