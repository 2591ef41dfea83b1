#include "tests/support/png_picture.h"

#include <png.h>

#include <algorithm>

namespace lumetra {

bool readPngPicture(const std::filesystem::path& path, PngPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

std::size_t differingPixels(const PngPicture& a, const PngPicture& b)
{
    if (a.width != b.width || a.height != b.height)
        return std::max(a.rgb.size(), b.rgb.size()) / 3;
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        differing += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return differing;
}

} // namespace lumetra
