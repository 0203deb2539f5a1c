#pragma once

#include <QCoreApplication>
#include <QString>

namespace fotomanta {

// The core's failure messages, which are technical and in English, said in plain words in the
// desktop's language; the window shows the original under "Details".
class PlainWords {
    Q_DECLARE_TR_FUNCTIONS(PlainWords)

public:
    // What failed.
    enum class Subject { Page, Picture, Run };

    // `message` as words for a person: "The server has no such page." for "HTTP/1.1 404 Not
    // Found", and so on; a message that none of the known ones matches gets a general sentence
    // about `subject`.
    static QString For(Subject subject, const QString& message);
};

}  // namespace fotomanta
