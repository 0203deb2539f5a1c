#pragma once

#include <QCoreApplication>
#include <QString>
#include <optional>

class QWidget;

namespace fotomanta {

// The desktop's folder dialog for the save folder, with a "next answer" for tests.
class SaveFolderDialog {
    Q_DECLARE_TR_FUNCTIONS(SaveFolderDialog)

public:
    // Asks for a folder, starting at `folder`; the chosen folder, or nothing when the user
    // cancels. A test's next answer is taken instead of showing the dialog.
    static std::optional<QString> Choose(QWidget* parent, const QString& folder);
    // The answer of the next Choose: a folder, or nothing for a cancelled dialog.
    static void SetNextAnswer(std::optional<QString> folder);

private:
    static bool s_hasNext;
    static std::optional<QString> s_next;
};

}  // namespace fotomanta
