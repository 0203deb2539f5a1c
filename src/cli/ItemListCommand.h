#pragma once

#include <ostream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/CommandLineArguments.h"
#include "cli/ErrorFile.h"
#include "cli/PageList.h"
#include "web/HttpClient.h"

namespace fotomanta {

// fotomanta-cli --gallery over its pages, a single page being a list of one: each page's pictures
// saved, or its list or JSON line. Many pages go into one run folder, each in a folder of its own
// ("<item id> <title>"); a single page's pictures lie at the top of the run folder. A page that
// fails is told with its reason and the list goes on; `errorFile` (begun already) is kept to the
// pages that failed or were not done; a list of many is summed up at its end. Gives the exit code.
int RunItemListCommand(const CommandLineArguments& parsed, const PageList& list,
                       const std::u16string& saveFolder, HttpClient& http, ErrorFile& errorFile,
                       const CommandLineConsole& console);

}  // namespace fotomanta
