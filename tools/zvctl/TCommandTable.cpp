/*
 * Wraps a CLI11 app. Each added command becomes a subcommand paired with its run function. Each
 * restricted option sits on the top app next to the list of commands allowed to take it. parse
 * writes the help footers, reads the line, and turns parser errors into worded usage messages on
 * stderr, plus a JSON failure result when --json was typed. It then refuses a restricted option
 * given with another command. run calls the function of the parsed subcommand, so parse must come
 * first.
 */
#include "TCommandTable.h"

#include "TCliText.h"
#include "TFailure.h"
#include "TJsonOut.h"
#include "TLanguage_Pack.h"
#include "TextKeys.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

QString qs(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// Whether the line asked for JSON: a wrong line still ends with a result object then.
bool g_jsonAsked = false;

void printUsageError(const std::string& command, const std::string& text) {
    // With no command the message starts "zvctl:"; with the command "download" it starts "zvctl
    // download:".
    const std::string who = command.empty() ? "zvctl" : "zvctl " + command;
    const std::string see = CliText::usage(Txt::SeeHelp, {qs(who)});
    std::fprintf(stderr, "%s: %s\n%s\n", who.c_str(), text.c_str(), see.c_str());
    std::fflush(stderr);
    if (g_jsonAsked)
        TJsonOut(true).put(QString(), TFailure::of(TFailure::Usage, qs(text)).result(qs(command)));
}

// The parser's own message, worded where its kind is known; its text stays as the detail.
std::string parseMessage(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::string required = " is required";
    // "--host is required" becomes IsRequired filled with "--host"; the size check keeps a text
    // that is only " is required" out of this branch.
    if (e.get_name() == "RequiredError" && what.size() > required.size() &&
        what.compare(what.size() - required.size(), required.size(), required) == 0)
        return CliText::usage(Txt::IsRequired, {qs(what.substr(0, what.size() - required.size()))});
    if (const auto at = what.find(" not expected: "); at != std::string::npos)
        return CliText::usage(Txt::NotExpected, {qs(what.substr(at + 15))});
    return CliText::usage(Txt::CommandLineIsNotRight, {qs(what)});
}

std::string optionName(const CLI::Option* o) {
    // Uses the option's full list of names, falling back to its plain name when that list is
    // empty.
    return o->get_name(false, true).empty() ? o->get_name() : o->get_name(false, true);
}

} // namespace

TCommandTable::TCommandTable(CLI::App& cli) : m_cli(cli) {
    // Options of the whole line may follow the command word.
    m_cli.fallthrough();
    // The parser's own words in its help, in the language of the command line (its commands and
    // options inherit them).
    const auto formatter = m_cli.get_formatter();
    formatter->label("Usage", CliText::usage(Txt::Usage));
    formatter->label("OPTIONS", CliText::usage(Txt::OPTIONS));
    formatter->label("Positionals", CliText::usage(Txt::Positionals));
    formatter->label("REQUIRED", CliText::usage(Txt::REQUIRED));
    formatter->label("SUBCOMMAND", CliText::usage(Txt::SUBCOMMAND));
    // Options added after this call take this heading by default, including the help flag set on
    // the next line.
    m_cli.option_defaults()->group(CliText::usage(Txt::Options));
    m_cli.set_help_flag("-h,--help", CliText::usage(Txt::PrintThisHelpMessageAndExit));
}

CLI::App* TCommandTable::add(const std::string& name, const std::string& help, Run run) {
    CLI::App* sub = m_cli.add_subcommand(name, help);
    // Every command shares one heading in the top help's list.
    sub->group(CliText::usage(Txt::Subcommands));
    // A command's help flag is made before it takes the line's option defaults: its heading too.
    if (CLI::Option* help = sub->get_help_ptr()) help->group(CliText::usage(Txt::Options));
    // Options the subcommand does not know pass up to the top app, where the whole line's options
    // live.
    sub->fallthrough();
    m_commands.push_back({sub, std::move(run)});
    return sub;
}

// Only rows that already contain `like` are extended, so this must come after the option() and
// flag() calls naming `like`; options restricted later are not copied.
void TCommandTable::allowSameOptions(CLI::App* command, CLI::App* like) {
    for (Restricted& r : m_restricted)
        if (std::find(r.commands.begin(), r.commands.end(), like) != r.commands.end())
            r.commands.push_back(command);
}

std::string TCommandTable::commandList() const {
    std::string list;
    // The predicate keeps every subcommand, so commands not added through the table are listed
    // too.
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
    // Only the first misplaced option is reported, in the order option() and flag() registered
    // them.
    for (const Restricted& r : m_restricted) {
        // An option that was not typed is never misplaced.
        if (r.option->count() == 0) continue;
        if (std::find(r.commands.begin(), r.commands.end(), command) != r.commands.end()) continue;
        std::string takers;
        for (const CLI::App* c : r.commands)
            takers += (takers.empty() ? "" : ", ") + c->get_name();
        return CliText::usage(Txt::IsNotOptionOfOnlyOf,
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
            (own.empty() ? std::string() : CliText::usage(Txt::OptionsOfThisCommand, {qs(own)}) + "\n") +
            CliText::usage(Txt::GeneralOptionsSeeZvctlHelp));
    }
    // Every argument is compared, so --json counts anywhere on the line.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--json") g_jsonAsked = true;
    // With no arguments at all, the command list is printed instead of the parser's own message.
    if (argc <= 1) {
        printUsageError({}, CliText::usage(Txt::CommandIsRequired, {qs(commandList())}));
        return Usage;
    }
    try {
        m_cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version as a parse error with exit code 0; exit prints them
        // and returns that code.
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
            // Conversion and validation errors skip this branch and keep the parser's own message
            // about the bad value.
            if (!word.empty() && e.get_name() != "ConversionError" && e.get_name() != "ValidationError") {
                printUsageError({},
                                CliText::usage(Txt::IsNotCommandCommandsAre, {qs(word), qs(commandList())}));
                return Usage;
            }
            if (e.get_name() == "RequiredError" &&
                std::string(e.what()).find("ubcommand") != std::string::npos) {
                printUsageError({}, CliText::usage(Txt::CommandIsRequired, {qs(commandList())}));
                return Usage;
            }
        }
        printUsageError(command, parseMessage(e));
        return Usage;
    }
    const std::string misplaced = misplacedOption();
    if (!misplaced.empty()) {
        // chosen() is not null here, since misplacedOption returns text only when a command was
        // found.
        printUsageError(chosen()->get_name(), misplaced);
        return Usage;
    }
    // A line that parses but names no subcommand returns Usage without printing a message; -1
    // tells the caller to run the command.
    return m_cli.get_subcommands().empty() ? Usage : -1;
}

int TCommandTable::run(TCommandContext& ctx) const {
    for (const Command& c : m_commands)
        if (c.app->parsed()) return c.run(ctx);
    return Usage;
}
