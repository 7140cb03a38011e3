#include "TCommandTable.h"

#include "TCliText.h"
#include "TFailure.h"
#include "TJsonOut.h"
#include "TLanguage_Pack.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

std::string worded(int key, const char* fallback, const QStringList& args = {}) {
    return CliText::usage(key, fallback, args);
}

QString qs(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// Whether the line asked for JSON: a wrong line still ends with a result object then.
bool g_jsonAsked = false;

void printUsageError(const std::string& command, const std::string& text) {
    const std::string who = command.empty() ? "zvctl" : "zvctl " + command;
    const std::string see = worded(1068, "See '%1 --help'.", {qs(who)});
    std::fprintf(stderr, "%s: %s\n%s\n", who.c_str(), text.c_str(), see.c_str());
    std::fflush(stderr);
    if (g_jsonAsked)
        TJsonOut(true).put(QString(), TFailure::of(TFailure::Usage, qs(text)).result(qs(command)));
}

// The parser's own message, worded where its kind is known; its text stays as the detail.
std::string parseMessage(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::string required = " is required";
    if (e.get_name() == "RequiredError" && what.size() > required.size() &&
        what.compare(what.size() - required.size(), required.size(), required) == 0)
        return worded(1069, "%1 is required", {qs(what.substr(0, what.size() - required.size()))});
    if (const auto at = what.find(" not expected: "); at != std::string::npos)
        return worded(1070, "not expected: %1", {qs(what.substr(at + 15))});
    return worded(1071, "the command line is not right: %1", {qs(what)});
}

std::string optionName(const CLI::Option* o) {
    return o->get_name(false, true).empty() ? o->get_name() : o->get_name(false, true);
}

} // namespace

TCommandTable::TCommandTable(CLI::App& cli) : m_cli(cli) {
    // Options of the whole line may follow the command word.
    m_cli.fallthrough();
    // The parser's own words in its help, in the language of the command line (its commands and
    // options inherit them).
    const auto formatter = m_cli.get_formatter();
    formatter->label("Usage", worded(1423, "Usage"));
    formatter->label("OPTIONS", worded(1424, "OPTIONS"));
    formatter->label("Positionals", worded(1426, "Positionals"));
    formatter->label("REQUIRED", worded(1428, "REQUIRED"));
    formatter->label("SUBCOMMAND", worded(1431, "SUBCOMMAND"));
    m_cli.option_defaults()->group(worded(1425, "Options"));
    m_cli.set_help_flag("-h,--help", worded(1380, "Print this help message and exit"));
}

CLI::App* TCommandTable::add(const std::string& name, const std::string& help, Run run) {
    CLI::App* sub = m_cli.add_subcommand(name, help);
    sub->group(worded(1427, "Subcommands"));
    // A command's help flag is made before it takes the line's option defaults: its heading too.
    if (CLI::Option* help = sub->get_help_ptr()) help->group(worded(1425, "Options"));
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
        return worded(1067, "%1 is not an option of %2 (only of %3)",
                      {qs(optionName(r.option)), qs(command->get_name()), qs(takers)});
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
        c.app->footer(
            (own.empty()
                 ? std::string()
                 : worded(1429, "Options of this command (before or after its name): %1", {qs(own)}) + "\n") +
            worded(1430, "General options: see zvctl --help"));
    }
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--json") g_jsonAsked = true;
    if (argc <= 1) {
        printUsageError({}, worded(1065, "a command is required: %1", {qs(commandList())}));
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
                printUsageError({}, worded(1066, "'%1' is not a command; the commands are %2",
                                           {qs(word), qs(commandList())}));
                return Usage;
            }
            if (e.get_name() == "RequiredError" &&
                std::string(e.what()).find("ubcommand") != std::string::npos) {
                printUsageError({}, worded(1065, "a command is required: %1", {qs(commandList())}));
                return Usage;
            }
        }
        printUsageError(command, parseMessage(e));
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
