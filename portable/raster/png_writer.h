#pragma once
// Saves a software surface as an 8-bit RGB PNG file.
#include "portable/raster/software_surface.h"

#include <string>

namespace lumetra {

// Writes the surface to path, or to standard output for "-", through a
// temporary file that replaces the old one only once it is whole
// (portable/output_file). On failure returns false with the reason in error,
// a phrase to follow the path ("it is a folder", "No space left on device");
// the old file is then left as it was. A surface with no pixels cannot be
// written (PNG has no empty image).
bool writePng(const SoftwareSurface& surface, const std::string& path, std::string& error);

} // namespace lumetra
