#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_compile_context_8;

namespace fotomanta {

// Byte offsets of one whole match in a subject: [begin, end).
struct MatchSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// How one search ended.
enum class SearchOutcome { Match, NoMatch, EngineError };

// The outcome of one search and, for a match, where it lies.
struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NoMatch;
    MatchSpan span;
};

// The compiled picture-link pattern with its match data; one per run, used from one thread only.
class ImageLinkPattern {
public:
    // The link pattern, handed to the engine as UTF-8.
    static constexpr std::string_view kText = "http://img{1}(.*?)(.jpg){1}";

    // Compiles the pattern in UTF mode with the newline convention ANY.
    ImageLinkPattern();
    ~ImageLinkPattern();
    ImageLinkPattern(const ImageLinkPattern&) = delete;
    ImageLinkPattern& operator=(const ImageLinkPattern&) = delete;

    // The next non-empty match at or after offset in a valid UTF-8 subject, or why there is none.
    SearchResult FindNext(std::string_view subject, std::size_t offset) const;

private:
    struct CodeDeleter {
        void operator()(pcre2_real_code_8* code) const noexcept;
    };
    struct MatchDataDeleter {
        void operator()(pcre2_real_match_data_8* matchData) const noexcept;
    };
    struct CompileContextDeleter {
        void operator()(pcre2_real_compile_context_8* context) const noexcept;
    };

    std::unique_ptr<pcre2_real_compile_context_8, CompileContextDeleter> m_compileContext;
    std::unique_ptr<pcre2_real_code_8, CodeDeleter> m_code;
    // Scratch space of each search; written even through const, hence one thread only.
    std::unique_ptr<pcre2_real_match_data_8, MatchDataDeleter> m_matchData;
};

}  // namespace fotomanta
