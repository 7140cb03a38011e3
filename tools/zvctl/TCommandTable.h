#pragma once
// The commands of zvctl, one row each: the command word, its help, its arguments and what it runs.
// Every option is an option of the whole command line, so users may type it before or after the
// command word ("zvctl --host 10.0.0.5 download A" and "zvctl download A --host 10.0.0.5"); an
// option meant for some commands only is refused with any other.
//
// Adding a command: a function that calls add() (and option() for options of its own), called
// once from main.cpp:
//
//     void addHelloCommand(TCommandTable& t) {
//         auto name = std::make_shared<std::string>();
//         CLI::App* c = t.add("hello", "print a greeting", [name](TCommandContext& ctx) {
//             ctx.out.text(QStringLiteral("hello %1").arg(QString::fromStdString(*name)));
//             return TCommandTable::Success;
//         });
//         c->add_option("NAME", *name, "whom to greet")->required();
//     }
#include <CLI/CLI.hpp>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TWorkspace;
class TStderrUi;
class TJsonOut;

// What a command runs with once the command line was read and the workspace started.
struct TCommandContext {
    TWorkspace& ws;
    TStderrUi& ui;
    const TJsonOut& out;
};

class TCommandTable {
public:
    // The exit status of zvctl.
    enum Exit { Success = 0, Failed = 1, Usage = 2, NoConnection = 3 };
    using Run = std::function<int(TCommandContext&)>;

    explicit TCommandTable(CLI::App& cli);

    CLI::App& app() { return m_cli; }

    // A command word; add its positional arguments to the returned subcommand.
    CLI::App* add(const std::string& name, const std::string& help, Run run);
    // An option taken by the given commands only, typed before or after the command word.
    // `group` is its heading in --help.
    template <class T>
    CLI::Option* option(const std::string& names, T& value, const std::string& help, const std::string& group,
                        std::initializer_list<CLI::App*> commands) {
        CLI::Option* o = m_cli.add_option(names, value, help)->group(group);
        m_restricted.push_back({o, std::vector<CLI::App*>(commands)});
        return o;
    }
    // A flag taken by the given commands only.
    CLI::Option* flag(const std::string& names, bool& value, const std::string& help,
                      const std::string& group, std::initializer_list<CLI::App*> commands) {
        CLI::Option* o = m_cli.add_flag(names, value, help)->group(group);
        m_restricted.push_back({o, std::vector<CLI::App*>(commands)});
        return o;
    }
    // Lets `command` take the options already limited to the commands of `like`.
    void allowSameOptions(CLI::App* command, CLI::App* like);

    // Reads the command line. Answers -1 when a command of the table is to run, else the exit
    // status (0 after --help or --version, Usage after wrong input, with the message printed).
    int parse(int argc, char** argv);
    // The command chosen, or nullptr (a command not added through the table, or none).
    CLI::App* chosen() const;
    int run(TCommandContext& ctx) const;

private:
    struct Command {
        CLI::App* app;
        Run run;
    };
    struct Restricted {
        CLI::Option* option;
        std::vector<CLI::App*> commands;
    };
    // The message for an option given with a command that does not take it ("" when all fit).
    std::string misplacedOption() const;
    std::string commandList() const;

    CLI::App& m_cli;
    std::vector<Command> m_commands;
    std::vector<Restricted> m_restricted;
};
