#pragma once
// Saves a software surface as an 8-bit RGB PNG file.
#include "surface/software_surface.h"

#include <string>

namespace lumetra {

// Writes the surface to path, or to standard output for "-", through a
// temporary file that replaces the old one only once it is whole
// (files/output). On failure returns false with the reason in error,
// a phrase to follow the path ("it is a folder", "No space left on device");
// the old file is then left as it was. A surface with no pixels cannot be
// written (PNG has no empty image).
//
// The image is compressed in bands of rows, each its own deflate stream whose
// matches reach into the 32 KiB before it, ended on a byte boundary, and
// joined into the one zlib stream of the file as parallel gzip joins its
// blocks. Up to
// jobs threads (the caller's among them) compress the bands; the bands do not
// depend on jobs, so every jobs writes the same bytes.
bool writePng(const SoftwareSurface& surface, const std::string& path, std::string& error, int jobs = 1);

} // namespace lumetra
