#pragma once
// zvctl diff A B: what changes from library A to library B, table by table. A and B are each a
// library folder, an .ipzip archive or slot:A..slot:D (downloaded from the switch into a
// temporary program folder with the device options). Exit status: 0 equal, 1 different, else
// the failure's (TFailure: a side that cannot be read or did not load cleanly is File, and nothing
// is compared; a slot that cannot be downloaded has the failure of its download).
#include "TFailure.h"

#include <CLI/CLI.hpp>

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class TWorkspace;
class TStderrUi;
class TJsonOut;
class TCommandTable;
class TDeviceOptions;
class QTemporaryDir;
namespace TLibraryDiff {
struct Result;
}

class TDiffCommand {
public:
    // Adds the command to the table; a slot is downloaded with the device options.
    TDiffCommand(TCommandTable& table, const TDeviceOptions& device);
    ~TDiffCommand();

    bool selected() const { return m_cmd && m_cmd->parsed(); }
    int run(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out);
    // zvctl summary SRC: the rows of each table and the library version.
    int summary(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out);

    // The listing of a result: grouped by table, in the workspace's language.
    static void print(const TLibraryDiff::Result& r, const TWorkspace& ws, bool stat, const TJsonOut& out);

private:
    // A started workspace with the library `arg` open, or nullptr (why: in *failure).
    std::unique_ptr<TWorkspace> open(TWorkspace& like, TStderrUi& ui, const QString& arg, TFailure* failure);
    // The JSON result of a command that could not open its library; answers its exit status.
    int failed(const TJsonOut& out, const char* command, const TFailure& failure) const;
    // Prints why a side cannot be compared (and keeps it for the JSON result).
    void refuse(const QString& text, const QStringList& problems = {});

    CLI::App* m_cmd = nullptr;
    CLI::App* m_summary = nullptr;
    const TDeviceOptions& m_device;
    std::string m_a, m_b;
    bool m_stat = false;
    QStringList m_problems; // why the comparison did not run
    std::unique_ptr<QTemporaryDir> m_temp;
    int m_tempCount = 0;
};
