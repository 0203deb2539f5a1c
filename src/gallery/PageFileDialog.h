#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

class QWidget;

namespace fotomanta {

// The file dialog for a page saved from a browser (.html, .htm), with a "next answer" for tests.
class PageFileDialog {
    Q_DECLARE_TR_FUNCTIONS(PageFileDialog)

public:
    // Asks for a saved page, starting in `folder`; the chosen file's path, or nothing when the
    // user cancels. A test's next answer is taken instead of showing the dialog.
    static std::optional<QString> Choose(QWidget* parent, const QString& folder);
    // The answer of the next Choose: a path, or nothing for a cancelled dialog.
    static void SetNextAnswer(std::optional<QString> path);

private:
    static bool s_hasNext;
    static std::optional<QString> s_next;
};

}  // namespace fotomanta
