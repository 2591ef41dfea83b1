#include "portable/raster/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "portable/output_file/output_file.h"

namespace lumetra {
namespace {

// libpng reports errors by calling back and then jumping out; the message is
// kept for the caller. Its bytes go to the output, which says why a write
// failed.
struct PngErrorSink {
    OutputFile* output;
    std::string message;
};

void keepPngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    if (sink != nullptr)
        sink->message = message != nullptr ? message : "unknown libpng error";
    png_longjmp(png, 1);
}

void ignorePngWarning(png_structp, png_const_charp) {}

void putPngBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    auto* sink = static_cast<PngErrorSink*>(png_get_io_ptr(png));
    if (!sink->output->write(bytes, count))
        png_error(png, sink->output->problem().c_str());
}

void flushNothing(png_structp) {}

// Everything that libpng may jump out of happens here; every object with a
// destructor lives in the caller, so the jump skips none. The surface's
// 0x00RRGGBB words go out as R, G, B bytes one row at a time through the
// caller's row buffer, so a write needs one row of memory, not a second image.
bool encodeRows(const SoftwareSurface& surface, png_bytep row, PngErrorSink& sink)
{
    const int width = surface.width();
    const int height = surface.height();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, keepPngError, ignorePngWarning);
    if (png == nullptr) {
        sink.message = "cannot start the PNG encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        sink.message = "cannot start the PNG encoder";
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, putPngBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The figures are thin lines on black: no row filter at all, and zlib at
    // level 3, gives the gallery's figures, docs/lumetra.png and a full-HD
    // render files 2 to 47 % smaller than every filter tried on every row at
    // level 6, in a quarter of the time (docs/benchmarks.md). Level 2 is
    // larger than that on a full-HD figure; higher levels cost more than
    // they save.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* source = surface.pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<png_byte>((source[x] >> 16) & 0xFFu);
            row[x * 3 + 1] = static_cast<png_byte>((source[x] >> 8) & 0xFFu);
            row[x * 3 + 2] = static_cast<png_byte>(source[x] & 0xFFu);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool writePng(const SoftwareSurface& surface, const std::string& path, std::string& error)
{
    const int width = surface.width();
    const int height = surface.height();
    if (width <= 0 || height <= 0) {
        error = "the surface has no pixels";
        return false;
    }

    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    OutputFile output(findOutputPlace(path, StandardOutputName::Allowed));
    PngErrorSink sink{&output, {}};
    if (!output.problem().empty() || !encodeRows(surface, row.data(), sink) || !output.finish()) {
        error = !output.problem().empty() ? output.problem() : sink.message;
        return false;
    }
    return true;
}

} // namespace lumetra
