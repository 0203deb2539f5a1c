#include "ProgramUnderX.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/FolderFiles.h"

namespace fotomanta::test {
namespace {

// Generous bounds for a program that normally takes well under a second, also under sanitizers.
constexpr auto kShowPatience = std::chrono::seconds(60);
constexpr auto kEndPatience = std::chrono::seconds(30);

// The test's environment for the program, pointed at `server`, with `extra` added: the window
// goes to X, and Qt gets a runtime folder of its own in `dir` instead of remarking on a missing
// one. Under the leak checker, the D-Bus library's one allocation that it keeps until the process
// ends is not counted; the program's own memory still is.
std::vector<std::string> ProgramEnvironment(const PrivateXServer& server, const std::filesystem::path& dir,
                                            const std::vector<std::string>& extra) {
    const std::filesystem::path runtime = dir / "runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::filesystem::path suppressions = dir / "leaks.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    std::string leakOptions = "print_suppressions=0:suppressions=" + suppressions.string();

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (name == "LSAN_OPTIONS")
            leakOptions = variable.substr(name.size() + 1) + ":" + leakOptions;
        else if (!name.starts_with("QT_") && name != "DISPLAY" && name != "XAUTHORITY" &&
                 name != "WAYLAND_DISPLAY" && name != "XDG_RUNTIME_DIR")
            environment.push_back(variable);
    }
    for (const std::string& variable : server.ClientEnvironment())
        environment.push_back(variable);
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    environment.push_back("QT_QPA_PLATFORM=xcb");
    environment.push_back("LSAN_OPTIONS=" + leakOptions);
    for (const std::string& variable : extra)
        environment.push_back(variable);
    return environment;
}

}  // namespace

ProgramUnderX::ProgramUnderX(const std::string& xvfb, const std::string& screen,
                             std::vector<std::string> arguments, const std::vector<std::string>& environment,
                             const std::optional<std::string>& openbox)
    : m_server(xvfb, screen) {
    if (!m_server.Failure().empty())
        return;
    if (openbox) {
        m_openbox = std::make_unique<Openbox>(m_server, *openbox);
        if (!m_openbox->Failure().empty())
            return;
    }
    ChildProcess::Options options;
    options.environment = ProgramEnvironment(m_server, m_dir.Path(), environment);
    options.errors = m_dir.Path() / "stderr";
    arguments.insert(arguments.begin(), FOTOMANTA_PROGRAM);
    m_program = std::make_unique<ChildProcess>(std::move(arguments), options);
}

std::string ProgramUnderX::Failure() const {
    if (!m_server.Failure().empty())
        return m_server.Failure();
    return m_openbox != nullptr ? m_openbox->Failure() : std::string();
}

std::string ProgramUnderX::Errors() const {
    return ReadFile(m_dir.Path() / "stderr");
}

std::optional<xcb_window_t> ProgramUnderX::WaitForWindow(const std::string& name) {
    if (m_program == nullptr)
        return std::nullopt;
    return m_server.WaitForMappedWindow(name, kShowPatience, [this] { return m_program->Running(); });
}

std::optional<int> ProgramUnderX::CloseAndWait(xcb_window_t window) {
    m_server.SendDeleteWindow(window);
    return m_program->WaitForExit(kEndPatience);
}

bool ProgramUnderX::Xdotool(const std::string& xdotool, std::vector<std::string> arguments) {
    ChildProcess::Options options;
    options.environment = m_server.ClientEnvironment();
    arguments.insert(arguments.begin(), xdotool);
    ChildProcess run(std::move(arguments), options);
    const std::optional<int> status = run.WaitForExit(kEndPatience);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace fotomanta::test
