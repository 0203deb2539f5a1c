#pragma once

#include <ostream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/CommandLineArguments.h"
#include "cli/PageList.h"
#include "web/HttpClient.h"

namespace fotomanta {

// fotomanta-cli --gallery over many pages: each page the single-page run in a folder of its own
// ("<item id> <title>") inside one run folder, or its list or JSON line. A page that fails is
// told with its reason (and written to `errorFile`, which may be null) and the list goes on; the
// end sums the pages up. Gives the exit code.
int RunItemListCommand(const CommandLineArguments& parsed, const PageList& list,
                       const std::u16string& saveFolder, HttpClient& http, std::ostream* errorFile,
                       const CommandLineConsole& console);

}  // namespace fotomanta
