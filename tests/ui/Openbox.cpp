#include "Openbox.h"

#include <filesystem>

#include "support/FolderFiles.h"

namespace fotomanta::test {
namespace {

constexpr auto kStartPatience = std::chrono::seconds(30);

}  // namespace

std::optional<std::string> Openbox::Find() {
    return PrivateXServer::FindProgram("openbox");
}

Openbox::Openbox(PrivateXServer& server, const std::string& openbox) {
    // A home of its own, so that only the system's configuration (/etc/xdg/openbox) is read.
    const std::filesystem::path home = m_dir.Path() / "home";
    std::filesystem::create_directories(home);
    ChildProcess::Options options;
    options.environment = server.ClientEnvironment();
    for (const char* folder : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME="})
        options.environment.push_back(folder + home.string());
    options.output = m_dir.Path() / "openbox.log";
    options.errors = options.output;
    m_openbox = std::make_unique<ChildProcess>(std::vector<std::string>{openbox, "--sm-disable"}, options);
    // A window manager that has taken the screen names its check window on the root.
    const bool managing = server.WaitFor(
        [&] {
            return !server.Cardinals(server.Root(), "_NET_SUPPORTING_WM_CHECK").empty() ||
                   !m_openbox->Running();
        },
        kStartPatience);
    if (!managing || !m_openbox->Running())
        m_failure = "openbox did not take the screen: " + ReadFile(options.output);
}

}  // namespace fotomanta::test
