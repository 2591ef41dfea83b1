#pragma once
// An output that is written piece by piece, as an encoder produces it: either
// standard output, or a file replaced in one step (replacement_file.h). The
// pieces are gathered into large writes.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "files/output/output_place.h"

namespace lumetra {

class ReplacementFile;

class OutputFile {
public:
    explicit OutputFile(const OutputPlace& place);
    ~OutputFile(); // without a successful finish, a file is left as it was
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool write(const void* bytes, std::size_t count);
    // Writes what is gathered and puts the file in place.
    bool finish();

    // Why the output failed, as a phrase; empty while it goes well.
    const std::string& problem() const;

private:
    bool flush();
    bool fail(const std::string& why);

    std::unique_ptr<ReplacementFile> file; // null for standard output
    std::vector<char> gathered;
    std::string failure;
};

} // namespace lumetra
