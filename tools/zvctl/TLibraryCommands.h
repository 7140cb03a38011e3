#pragma once
// The library commands of zvctl: check, convert, export and import. Each answers the exit status.
#include "TFailure.h"
#include "TLibraryProblem.h"

#include <CLI/CLI.hpp>

#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class TWorkspace;
class TStderrUi;
class TJsonOut;
class TCommandTable;
struct TCommandContext;

// The check before a library is written or sent (convert, export, upload): a library with errors
// is refused, naming them, unless --force is given. Warnings never stop a command.
class TCheckGate {
public:
    void addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands);
    // Lets `command` take --force too.
    void allow(TCommandTable& table, CLI::App* command) const;
    // True when the library open in ctx.ws may go on; `mark` is the workspace interface's
    // messageCount() before the open. Otherwise the errors were printed (and put as JSON problems)
    // and `refused` says so. `checked` gets the tables' check when it was made (not with --force),
    // for a write that follows at once.
    bool passes(TCommandContext& ctx, int mark, TFailure* refused = nullptr,
                std::optional<QList<TLibraryProblem>>* checked = nullptr) const;

private:
    CLI::App* m_taker = nullptr;
    bool m_force = false;
};

class TLibraryCommands {
public:
    TLibraryCommands(TCommandContext& ctx, const TCheckGate& gate);

    // Adds check, convert, export and import to the command table; answers the check gate for
    // other commands that send a library.
    static const TCheckGate& addTo(TCommandTable& table);

    // Everything the check finds in the library open in `ws`: what the open reported since the
    // interface had shown `mark` messages (a file or line it could not read, rows it dropped), the
    // tables' own rules and the checks across tables.
    // `checked` gets the tables' part of them (TWorkspace::checkLibrary).
    static QList<TLibraryProblem> findings(TWorkspace& ws, int mark, QList<TLibraryProblem>* checked = nullptr);
    // A finding as a line: "TP.csv row 3 col 5: ...", or "open: ..." for what the open reported.
    static QString text(const TLibraryProblem& p);
    // Prints a finding: its line, or a JSON "problem" object.
    static void put(const TJsonOut& out, const TLibraryProblem& p);

    int check(const QString& dir);
    int convert(const QString& src, const QString& dst);
    int exportLib(const QString& src, const QString& archive);
    int importLib(const QString& archive, const QString& dst);

    // A folder argument as the library manager wants it: absolute, ending with a separator.
    static QString folderArg(const QString& dir);

private:
    // Opens a folder library; false with m_failure set (a folder that is not there: File; one
    // the library manager would not open, such as a mandatory file missing: Check).
    bool open(const QString& src);
    bool saveInto(const QString& dst, const std::optional<QList<TLibraryProblem>>& checked = std::nullopt);
    // Prints the result object (with --json) and answers the exit status of m_failure.
    int result(const QString& command, int problems = -1);
    // m_failure from the boxes shown since the open.
    void failFromBoxes(TFailure::Kind kind, const QString& rule);

    TCommandContext& m_ctx;
    const TCheckGate& m_gate;
    TWorkspace& m_ws;
    TStderrUi& m_ui;
    const TJsonOut& m_out;
    int m_mark = 0; // the interface's message count before the last open
    TFailure m_failure;
};
