#include "TCommandTable.h"

#include <algorithm>
#include <cstdio>

namespace {

void printUsageError(const std::string& command, const std::string& text) {
    const std::string who = command.empty() ? "zvctl" : "zvctl " + command;
    std::fprintf(stderr, "%s: %s\nSee '%s --help'.\n", who.c_str(), text.c_str(), who.c_str());
    std::fflush(stderr);
}

std::string optionName(const CLI::Option* o) {
    return o->get_name(false, true).empty() ? o->get_name() : o->get_name(false, true);
}

} // namespace

TCommandTable::TCommandTable(CLI::App& cli) : m_cli(cli) {
    // Options of the whole line may follow the command word.
    m_cli.fallthrough();
}

CLI::App* TCommandTable::add(const std::string& name, const std::string& help, Run run) {
    CLI::App* sub = m_cli.add_subcommand(name, help);
    sub->fallthrough();
    m_commands.push_back({sub, std::move(run)});
    return sub;
}

void TCommandTable::allowSameOptions(CLI::App* command, CLI::App* like) {
    for (Restricted& r : m_restricted)
        if (std::find(r.commands.begin(), r.commands.end(), like) != r.commands.end())
            r.commands.push_back(command);
}

std::string TCommandTable::commandList() const {
    std::string list;
    for (const CLI::App* sub : m_cli.get_subcommands([](const CLI::App*) { return true; })) {
        if (!list.empty()) list += ", ";
        list += sub->get_name();
    }
    return list;
}

CLI::App* TCommandTable::chosen() const {
    for (const Command& c : m_commands)
        if (c.app->parsed()) return c.app;
    return nullptr;
}

std::string TCommandTable::misplacedOption() const {
    const CLI::App* command = chosen();
    // Commands outside the table read the options they know themselves.
    if (!command) return {};
    for (const Restricted& r : m_restricted) {
        if (r.option->count() == 0) continue;
        if (std::find(r.commands.begin(), r.commands.end(), command) != r.commands.end()) continue;
        std::string takers;
        for (const CLI::App* c : r.commands)
            takers += (takers.empty() ? "" : ", ") + c->get_name();
        return optionName(r.option) + " is not an option of " + command->get_name() + " (only of " + takers +
               ")";
    }
    return {};
}

int TCommandTable::parse(int argc, char** argv) {
    // A command's own help names the options of the whole line it takes.
    for (const Command& c : m_commands) {
        std::string own;
        for (const Restricted& r : m_restricted)
            if (std::find(r.commands.begin(), r.commands.end(), c.app) != r.commands.end())
                own += (own.empty() ? "" : " ") + optionName(r.option);
        c.app->footer((own.empty() ? std::string()
                                   : "Options of this command (before or after its name): " + own + "\n") +
                      "General options: see zvctl --help");
    }
    if (argc <= 1) {
        printUsageError({}, "a command is required: " + commandList());
        return Usage;
    }
    try {
        m_cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return m_cli.exit(e); // --help, --version
        const auto parsed = m_cli.get_subcommands();
        const std::string command = parsed.empty() ? std::string() : parsed.front()->get_name();
        if (parsed.empty()) {
            // The first word that is not an option (nor an option's value) was taken for a command.
            std::string word;
            for (const std::string& w : m_cli.remaining())
                if (!w.empty() && w.front() != '-') {
                    word = w;
                    break;
                }
            if (!word.empty() && e.get_name() != "ConversionError" && e.get_name() != "ValidationError") {
                printUsageError({}, "'" + word + "' is not a command; the commands are " + commandList());
                return Usage;
            }
            if (e.get_name() == "RequiredError" &&
                std::string(e.what()).find("ubcommand") != std::string::npos) {
                printUsageError({}, "a command is required: " + commandList());
                return Usage;
            }
        }
        printUsageError(command, e.what());
        return Usage;
    }
    const std::string misplaced = misplacedOption();
    if (!misplaced.empty()) {
        printUsageError(chosen()->get_name(), misplaced);
        return Usage;
    }
    return m_cli.get_subcommands().empty() ? Usage : -1;
}

int TCommandTable::run(TCommandContext& ctx) const {
    for (const Command& c : m_commands)
        if (c.app->parsed()) return c.run(ctx);
    return Usage;
}
