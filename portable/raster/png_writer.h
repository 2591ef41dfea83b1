#pragma once
// Saves a software surface as an 8-bit RGB PNG file.
#include "portable/raster/software_surface.h"

#include <string>

namespace lumetra {

// Writes the surface to path; on failure returns false with the reason in
// error, and a partly written file is removed. A surface with no pixels
// cannot be written (PNG has no empty image).
bool writePng(const SoftwareSurface& surface, const std::string& path, std::string& error);

} // namespace lumetra
