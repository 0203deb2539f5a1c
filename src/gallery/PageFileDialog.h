#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QWidget;

namespace fotomanta {

// The file dialog for pages saved from a browser (.html, .htm), with a "next answer" for tests.
class PageFileDialog {
    Q_DECLARE_TR_FUNCTIONS(PageFileDialog)

public:
    // Asks for one or more saved pages, starting in `folder`; the chosen files' paths, none when
    // the user cancels. A test's next answer is taken instead of showing the dialog.
    static QStringList Choose(QWidget* parent, const QString& folder);
    // The answer of the next Choose: the paths chosen, none for a cancelled dialog.
    static void SetNextAnswer(QStringList paths);

private:
    static bool s_hasNext;
    static QStringList s_next;
};

}  // namespace fotomanta
