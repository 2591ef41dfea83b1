#include "case_table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "settings/record/choice_names.h"

namespace lumetra {
namespace {

struct CallShape {
    const char* word;
    CallKind kind;
    int minArgs;
    int maxArgs;
};
constexpr CallShape callShapes[] = {
    {"pen", CallKind::Pen, 1, 1},     {"move", CallKind::Move, 2, 2},   {"to", CallKind::To, 2, 2},
    {"line", CallKind::Line, 4, 4},   {"arc", CallKind::Arc, 8, 8},     {"circle", CallKind::Circle, 3, 3},
    {"pixel", CallKind::Pixel, 2, 3}, {"fill", CallKind::Fill, 4, 4},
};

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(word);
    return out;
}

// A whole decimal number, optionally negative, that fits the range.
bool parseInteger(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// RRGGBB, red first as written in HTML; returned as a COLORREF.
bool parseColour(const std::string& text, std::uint32_t& colour)
{
    if (text.size() != 6)
        return false;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(text.c_str(), &end, 16);
    if (*end != '\0')
        return false;
    colour = ((rgb >> 16) & 0xFFu) | (rgb & 0xFF00u) | ((rgb & 0xFFu) << 16);
    return true;
}

// A bit set as a number, or as the lumetra tool's list of names.
bool parseBits(const std::string& text, const ChoiceGroup& group, std::uint32_t& bits)
{
    long long number = 0;
    if (parseInteger(text, 0, 0xFFFFFFFFll, number)) {
        bits = static_cast<std::uint32_t>(number);
        return true;
    }
    std::string badName;
    return readChoiceList(group, text, bits, badName);
}

bool parseName(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-' || c == '_' || c == '+';
        if (!plain)
            return false;
    }
    return true;
}

bool parseSize(const std::string& text, int& width, int& height)
{
    const std::size_t by = text.find('x');
    if (by == std::string::npos)
        return false;
    long long w = 0, h = 0;
    if (!parseInteger(text.substr(0, by), 1, MaxCaseSide, w) ||
        !parseInteger(text.substr(by + 1), 1, MaxCaseSide, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseRunKey(const std::string& word, WholeRun& run, std::string& error)
{
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
        error = "\"" + word + "\" is not KEY=VALUE";
        return false;
    }
    const std::string key = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    SaverSettings& s = run.settings;
    long long number = 0;
    bool good = false;
    if (key == "seed") {
        good = parseInteger(value, 0, 0xFFFFFFFFll, number);
        run.seed = static_cast<std::uint32_t>(number);
    } else if (key == "ticks") {
        good = parseInteger(value, 0, MaxCaseTicks, number);
        run.ticks = static_cast<std::uint32_t>(number);
    } else if (key == "size") {
        good = parseInteger(value, 0, 0xFFFFFFFFll, number);
        s.radiusFactor = radiusFactorFromPercent(static_cast<std::uint32_t>(number));
    } else if (key == "dots") {
        good = parseInteger(value, INT32_MIN, INT32_MAX, number);
        s.joinTheDots = static_cast<std::int32_t>(number);
    } else if (key == "colour") {
        good = parseInteger(value, INT32_MIN, INT32_MAX, number);
        s.colourOption = static_cast<std::int32_t>(number);
    } else if (key == "delay") {
        good = parseInteger(value, INT32_MIN, INT32_MAX, number);
        s.endDelay = static_cast<std::int32_t>(number);
    } else if (key == "rate") {
        good = parseInteger(value, 1, 1000, number);
        if (good)
            s.stepInterval = stepIntervalFromImagesPerSec(static_cast<std::uint32_t>(number));
    } else if (key == "shapes") {
        good = parseBits(value, shapeChoices, s.objectShape);
    } else if (key == "rotations") {
        good = parseBits(value, rotationChoices, s.objectRotation);
    } else if (key == "zoom") {
        good = parseBits(value, zoomChoices, s.zoomOption);
    } else {
        error = "unknown run setting \"" + key + "\"";
        return false;
    }
    if (!good) {
        error = "bad value in \"" + word + "\"";
        return false;
    }
    return true;
}

bool parseCall(const std::vector<std::string>& w, DrawCall& call, std::string& error)
{
    const CallShape* shape = nullptr;
    for (const CallShape& candidate : callShapes)
        if (w[0] == candidate.word)
            shape = &candidate;
    if (!shape) {
        error = "unknown call \"" + w[0] + "\"";
        return false;
    }
    const int given = static_cast<int>(w.size()) - 1;
    if (given < shape->minArgs || given > shape->maxArgs) {
        error = "\"" + w[0] + "\" takes " + std::to_string(shape->minArgs) +
                (shape->maxArgs != shape->minArgs ? " or " + std::to_string(shape->maxArgs) : "") +
                " values, not " + std::to_string(given);
        return false;
    }
    call.kind = shape->kind;
    if (call.kind == CallKind::Pen) {
        if (!parseColour(w[1], call.colour)) {
            error = "bad colour \"" + w[1] + "\" (RRGGBB)";
            return false;
        }
        return true;
    }
    const int coordinates = call.kind == CallKind::Pixel ? 2 : given;
    for (int i = 0; i < coordinates; ++i) {
        long long value = 0;
        if (!parseInteger(w[i + 1], INT32_MIN, INT32_MAX, value)) {
            error = "bad coordinate \"" + w[i + 1] + "\" (a 32-bit integer)";
            return false;
        }
        call.args[i] = static_cast<std::int32_t>(value);
    }
    call.argCount = coordinates;
    if (call.kind == CallKind::Pixel && given == 3) {
        if (!parseColour(w[3], call.colour)) {
            error = "bad colour \"" + w[3] + "\" (RRGGBB)";
            return false;
        }
        call.hasColour = true;
    }
    return true;
}

bool parseCaseLine(const std::string& text, CrossCase& c, std::string& error)
{
    // The calls are separated by ';', the head by spaces.
    std::vector<std::string> parts;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ';'))
        parts.push_back(part);
    const std::size_t last = text.find_last_not_of(" \t\r");
    if (last != std::string::npos && text[last] == ';')
        parts.emplace_back(); // a ';' with no call after it
    std::vector<std::string> head = words(parts.empty() ? std::string() : parts[0]);
    if (head.size() < 3) {
        error = "a case is NAME WIDTHxHEIGHT CALL ...";
        return false;
    }
    c.name = head[0];
    if (!parseName(c.name)) {
        error = "bad case name \"" + c.name + "\" (letters, digits, '.', '-', '_', '+')";
        return false;
    }
    if (!parseSize(head[1], c.width, c.height)) {
        error = "bad window size \"" + head[1] + "\" (WIDTHxHEIGHT, 1.." + std::to_string(MaxCaseSide) + ")";
        return false;
    }
    std::size_t first = 2;
    if (head[2].rfind("known=", 0) == 0) {
        long long pixels = 0;
        if (!parseInteger(head[2].substr(6), 1, INT64_MAX, pixels)) {
            error = "bad \"" + head[2] + "\" (a pixel count of at least 1)";
            return false;
        }
        c.known = true;
        c.knownPixels = static_cast<std::uint64_t>(pixels);
        first = 3;
    }
    head.erase(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(first));
    if (head.empty()) {
        error = "the case draws nothing";
        return false;
    }
    if (head[0] == "run") {
        if (parts.size() > 1) {
            error = "a whole run is the only call of its case";
            return false;
        }
        c.isRun = true;
        for (std::size_t i = 1; i < head.size(); ++i)
            if (!parseRunKey(head[i], c.run, error))
                return false;
        return true;
    }
    parts[0].clear();
    std::vector<std::vector<std::string>> calls{head};
    for (std::size_t i = 1; i < parts.size(); ++i)
        calls.push_back(words(parts[i]));
    for (const auto& w : calls) {
        if (w.empty()) {
            error = "an empty call between ';'";
            return false;
        }
        if (w[0] == "run") {
            error = "a whole run is the only call of its case";
            return false;
        }
        DrawCall call;
        if (!parseCall(w, call, error))
            return false;
        c.calls.push_back(call);
    }
    return true;
}

} // namespace

bool parseCaseTable(const std::string& text, std::vector<CrossCase>& cases, std::string& error)
{
    cases.clear();
    std::set<std::string> names;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        if (words(line).empty())
            continue;
        CrossCase c;
        c.line = number;
        std::string why;
        if (!parseCaseLine(line, c, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (!names.insert(c.name).second) {
            error = "line " + std::to_string(number) + ": the case name \"" + c.name + "\" is taken";
            return false;
        }
        cases.push_back(std::move(c));
    }
    if (cases.empty()) {
        error = "the table has no case";
        return false;
    }
    return true;
}

bool loadCaseTable(const std::string& path, std::vector<CrossCase>& cases, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot be read";
        return false;
    }
    if (!parseCaseTable(text, cases, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string frameFileName(const CrossCase& c) { return c.name + ".raw"; }

} // namespace lumetra
