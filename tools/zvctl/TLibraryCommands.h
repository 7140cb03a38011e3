#pragma once
// The library commands of zvctl: check, convert, export and import. Each answers the exit status.
#include <QString>

class TWorkspace;
class TStderrUi;
class TJsonOut;
class TCommandTable;

class TLibraryCommands {
public:
    enum Exit { Success = 0, Failed = 1, Usage = 2, NoConnection = 3 };

    TLibraryCommands(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out) : m_ws(ws), m_ui(ui), m_out(out) {}

    // Adds check, convert, export and import to the command table.
    static void addTo(TCommandTable& table);

    int check(const QString& dir);
    int convert(const QString& src, const QString& dst);
    int exportLib(const QString& src, const QString& archive);
    int importLib(const QString& archive, const QString& dst);

    // A folder argument as the library manager wants it: absolute, ending with a separator.
    static QString folderArg(const QString& dir);

private:
    bool open(const QString& src);
    bool saveInto(const QString& dst);
    int result(const QString& command, bool ok, int problems = -1);

    TWorkspace& m_ws;
    TStderrUi& m_ui;
    const TJsonOut& m_out;
};
