#include "extract/ImageLinkPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <new>
#include <string>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {

void ImageLinkPattern::CodeDeleter::operator()(pcre2_code* code) const noexcept {
    pcre2_code_free(code);
}

void ImageLinkPattern::MatchDataDeleter::operator()(pcre2_match_data* matchData) const noexcept {
    pcre2_match_data_free(matchData);
}

void ImageLinkPattern::CompileContextDeleter::operator()(pcre2_compile_context* context) const noexcept {
    pcre2_compile_context_free(context);
}

ImageLinkPattern::ImageLinkPattern() : m_compileContext(pcre2_compile_context_create(nullptr)) {
    if (!m_compileContext) {
        throw std::bad_alloc();
    }
    pcre2_set_newline(m_compileContext.get(), PCRE2_NEWLINE_ANY);

    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    m_code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kText.data()), kText.size(), PCRE2_UTF,
                               &errorCode, &errorOffset, m_compileContext.get()));
    if (!m_code) {
        // The pattern is fixed and valid; only a broken engine build gets here.
        std::array<PCRE2_UCHAR, 256> message{};
        pcre2_get_error_message(errorCode, message.data(), message.size());
        throw Error(Utf8ToUtf16(reinterpret_cast<const char*>(message.data())));
    }
    m_matchData.reset(pcre2_match_data_create_from_pattern(m_code.get(), nullptr));
    if (!m_matchData) {
        throw std::bad_alloc();
    }
}

ImageLinkPattern::~ImageLinkPattern() = default;

SearchResult ImageLinkPattern::FindNext(std::string_view subject, std::size_t offset) const {
    // The subject is valid UTF-8 by construction and every offset lies behind a whole match, so the
    // engine's check is skipped: it would re-read the rest of the subject on every call.
    const int rc = pcre2_match(m_code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                               offset, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK, m_matchData.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) {
        return {SearchOutcome::kNoMatch, {}};
    }
    if (rc < 0) {
        return {SearchOutcome::kEngineError, {}};  // such as the match limit
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_matchData.get());
    return {SearchOutcome::kMatch, {ovector[0], ovector[1]}};
}

}  // namespace fotomanta
