#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace fotomanta {

// The one place where the core's UTF-16 text and Qt's meet; both hold UTF-16 code units, so the
// conversion copies them unchanged, unpaired surrogates included.
inline QString ToQString(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16String(const QString& text) {
    return text.toStdU16String();
}

}  // namespace fotomanta
