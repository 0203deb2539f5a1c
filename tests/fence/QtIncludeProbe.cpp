// Compiled only by the Qt fence test: with the core's flags it must not find Qt's headers.
#include <QtCore/QString>

int QtIncludeProbe() {
    return static_cast<int>(QString().size());
}
