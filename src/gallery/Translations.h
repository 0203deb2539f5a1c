#pragma once

#include <QLocale>
#include <memory>
#include <vector>

class QTranslator;

namespace fotomanta {

// The gallery window's texts and Qt's own (dialog buttons, context menus) in the language of
// `locale`, installed in the application for as long as the object lives. English, the source
// language, needs none.
class Translations {
public:
    explicit Translations(const QLocale& locale);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // True when the window's own texts were found for the locale.
    bool Translated() const { return m_translated; }

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_translated = false;
};

}  // namespace fotomanta
