#include "web/HeaderFolding.h"

#include "web/AsciiText.h"

namespace fotomanta {
namespace {

constexpr std::size_t kFoldWidth = 1024;

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// The length of the piece that ends after the separator at `at` once its trailing blanks are gone.
std::size_t PieceLength(std::string_view line, std::size_t at) {
    std::size_t length = at + 1;
    while (length > 0 && IsBlank(line[length - 1]))
        --length;
    return length;
}

// Where `line` is cut: the index of the separator after which it is cut, or npos when it goes
// out whole. Indexes count from 0, so the 1025th character is line[kFoldWidth]: the piece is
// cut after the last separator at an index below kFoldWidth, or else after the first one at or
// behind it. Separators between double quotes do not count, nor one that would leave an empty
// piece (the leading space of a continuation line).
std::size_t FindCut(std::string_view line) {
    std::size_t lastBefore = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || !IsSeparator(c) || PieceLength(line, i) == 0)
            continue;
        if (i < kFoldWidth) {
            lastBefore = i;
        } else if (lastBefore != std::string_view::npos) {
            return lastBefore;
        } else {
            return i;
        }
    }
    return lastBefore;
}

}  // namespace

// RFC 2616 section 2.2 (LWS): a header value may continue on a line that begins with a space or
// tab; some servers limit the length of a header line, so long Cookie lines are folded.
std::string FoldHeaderLine(std::string_view line) {
    std::string folded;
    std::string current(line);
    while (current.size() > kFoldWidth) {
        const std::size_t cut = FindCut(current);
        if (cut == std::string::npos)
            break;
        std::size_t rest = cut + 1;
        while (rest < current.size() && IsSeparator(current[rest]))
            ++rest;
        folded.append(current, 0, PieceLength(current, cut));
        if (rest >= current.size())
            return folded;
        folded += "\r\n";
        std::string next(1, ' ');
        next.append(current, rest);
        current = std::move(next);
    }
    folded += current;
    return folded;
}

}  // namespace fotomanta
