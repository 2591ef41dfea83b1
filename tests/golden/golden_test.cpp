// Golden figures and traces: a change in any of the engine's choices shows
// here, however small. The README's pictures are rendered with the very
// commands the README gives for them and compared pixel for pixel with the
// committed files; a table of traces over every shape, both modes, the
// rotations, the zooms and the path itself is compared by SHA-256.
//
// Both records are made again only on purpose: scripts/make-gallery.sh for
// the pictures, scripts/update-golden.sh for the trace digests.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "sha256.h"
#include "tests/portable/tool_fixture.h"
#include "tests/support/png_picture.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

const fs::path sourceRoot = LUMETRA_SOURCE_ROOT;

std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

struct Figure {
    fs::path file;                 // from the top of the tree
    std::vector<std::string> args; // of lumetra render, without --out
};

// The pictures that the README shows with the commands it gives for them: the
// figure at the top, and the gallery's cells with their common options.
std::vector<Figure> readmeFigures(std::string& error)
{
    const std::string readme = readFile(sourceRoot / "README.md");
    std::vector<Figure> figures;
    const std::regex top(R"(`lumetra render ([^`]*) --out (docs/[a-z0-9/-]+\.png)`)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), top), end; it != end; ++it)
        figures.push_back({(*it)[2].str(), wordsOf((*it)[1].str())});

    std::smatch common;
    const std::regex commonLine(R"(Each picture is `lumetra render ([^`]*)` with the options beneath it)");
    if (!std::regex_search(readme, common, commonLine)) {
        error = "the README's gallery names no common options";
        return figures;
    }
    const std::vector<std::string> base = wordsOf(common[1].str());
    const std::regex cell(R"(\]\((docs/gallery/[a-z0-9-]+\.png)\)<br><sub>`([^`]*)`</sub>)");
    for (std::sregex_iterator it(readme.begin(), readme.end(), cell), end; it != end; ++it) {
        Figure figure{(*it)[1].str(), base};
        for (const std::string& word : wordsOf((*it)[2].str()))
            figure.args.push_back(word);
        figures.push_back(figure);
    }
    return figures;
}

class GoldenFigures : public ToolFixture {};
class GoldenTraces : public ToolFixture {};
} // namespace

TEST_F(GoldenFigures, TheReadmeCommandsDrawTheCommittedPictures)
{
    std::string error;
    const std::vector<Figure> figures = readmeFigures(error);
    ASSERT_TRUE(error.empty()) << error;

    // Every picture the README shows is one it gives a command for.
    std::map<fs::path, bool> covered{{"docs/lumetra.png", false}};
    for (const auto& entry : fs::directory_iterator(sourceRoot / "docs/gallery"))
        covered[fs::relative(entry.path(), sourceRoot)] = false;
    for (const Figure& figure : figures)
        covered[figure.file] = true;
    for (const auto& [file, hasCommand] : covered)
        EXPECT_TRUE(hasCommand) << file << " has no command in the README";

    for (const Figure& figure : figures) {
        SCOPED_TRACE(figure.file.string());
        std::vector<std::string> args{"render"};
        args.insert(args.end(), figure.args.begin(), figure.args.end());
        args.insert(args.end(), {"--out", "figure.png"});
        const ToolResult result = run(args);
        ASSERT_EQ(result.status, 0) << result.err;

        PngPicture expected, drawn;
        ASSERT_TRUE(readPngPicture(sourceRoot / figure.file, expected));
        ASSERT_TRUE(readPngPicture(dir / "figure.png", drawn));
        ASSERT_EQ(drawn.width, expected.width);
        ASSERT_EQ(drawn.height, expected.height);
        EXPECT_EQ(differingPixels(drawn, expected), 0u) << "pixels differ from the committed picture";
    }
}

TEST_F(GoldenTraces, EveryChoiceTracesAsRecorded)
{
    std::ifstream table(sourceRoot / "tests/golden/trace_digests.txt");
    ASSERT_TRUE(table) << "tests/golden/trace_digests.txt";
    bool any = false;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t space = line.find(' ');
        ASSERT_NE(space, std::string::npos) << line;
        const std::string digest = line.substr(0, space);
        const std::string options = line.substr(space + 1);
        SCOPED_TRACE(options);
        std::vector<std::string> args{"trace"};
        for (const std::string& word : wordsOf(options))
            args.push_back(word);
        const ToolResult result = run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(sha256Hex(result.out), digest);
        any = true;
    }
    EXPECT_TRUE(any) << "the table holds no trace";
}

} // namespace lumetra
