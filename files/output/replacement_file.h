#pragma once
// A file replaced in one step: the new bytes go to a temporary file in the
// same folder, which is synced and then renamed over the old file (and the
// folder is synced, so the rename lasts). Until the rename the old file is
// untouched; a failure, or SIGHUP, SIGINT or SIGTERM on the way, removes the
// temporary file and leaves the old file whole, or no file where there was
// none. The new file keeps the old one's mode, and its owner and group when
// this process may give them.
#include <cstddef>
#include <string>
#include <string_view>

#include "files/output/held_signals.h"
#include "files/output/output_place.h"

namespace lumetra {

class ReplacementFile {
public:
    // Starts the new file for a place that findOutputPlace found usable (not
    // standard output); stale temporary files of earlier writers that were
    // killed are removed first.
    explicit ReplacementFile(const OutputPlace& place);
    // Without a commit the temporary file is removed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool write(const void* bytes, std::size_t count);
    // Syncs the new file and renames it over the old one.
    bool commit();

    // Why the replacement failed, as a phrase ("No space left on device");
    // empty while it goes well.
    const std::string& problem() const { return failure; }

private:
    bool fail(const std::string& why);
    bool keepOwnerAndMode();

    HeldTerminationSignals held; // first in, last out: covers the whole life of the temporary file
    OutputPlace place;
    std::string temporary;
    int fd = -1;
    bool committed = false;
    std::string failure;
};

// The whole replacement of the file at place with bytes; false with the
// reason in problem.
bool replaceFileWith(const OutputPlace& place, std::string_view bytes, std::string& problem);

} // namespace lumetra
