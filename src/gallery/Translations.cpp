/*
 * Loads and installs two translators, Qt's and the window's, and takes them out of the application
 * again on destruction. Either may be absent without stopping the other.
 */
#include "gallery/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace fotomanta {

Translations::Translations(const QLocale& locale) {
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(qt.get()))
        m_translators.push_back(std::move(qt));
    // Installed after Qt's, since the translator installed last is searched first.
    auto own = std::make_unique<QTranslator>();
    if (own->load(locale, QStringLiteral("fotomanta-gallery"), QStringLiteral("_"),
                  QStringLiteral(":/i18n")) &&
        QCoreApplication::installTranslator(own.get())) {
        m_translators.push_back(std::move(own));
        // Set for the window's own texts only; finding Qt's does not count.
        m_translated = true;
    }
}

Translations::~Translations() {
    for (const std::unique_ptr<QTranslator>& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

}  // namespace fotomanta
