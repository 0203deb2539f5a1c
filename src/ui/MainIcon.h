#pragma once

#include <QIcon>

namespace fotomanta {

// The program's icon (MAINICON), in every size it is drawn at; the window's and the task bar's.
QIcon MainIcon();

}  // namespace fotomanta
