#pragma once
// A PNG file read back as 8-bit RGB, for the suites that compare pictures.
#include <filesystem>
#include <vector>

namespace lumetra {

struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // rows top-down, three bytes a pixel
};

// False when the file is missing or is not a PNG that libpng reads.
bool readPngPicture(const std::filesystem::path& path, PngPicture& picture);

// How many pixels differ; every pixel of the larger when the sizes differ.
std::size_t differingPixels(const PngPicture& a, const PngPicture& b);

} // namespace lumetra
