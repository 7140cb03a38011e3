#pragma once
// The device commands of zvctl: login, get, put, reboot, activate, download, upload and music.
// Each logs in first, runs in a Qt event loop, then logs out, and answers the exit status
// (0 success, 1 the switch refused or a check failed, 2 usage, 3 no connection).
#include <CLI/CLI.hpp>

#include <QString>

#include <string>
#include <vector>

class TWorkspace;
class TStderrUi;
class TJsonOut;
struct DeviceCommandOptions;

class TDeviceCommands {
public:
    // Adds the device subcommands with their options to the command line.
    explicit TDeviceCommands(CLI::App& cli);

    bool selected() const;
    int run(TWorkspace& ws, TStderrUi& ui, const TJsonOut& out);

    // "A".."D" (any case) to 0..3; -1 otherwise.
    static int slotArg(const QString& text);

private:
    struct Connection {
        CLI::Option* host = nullptr;
        CLI::Option* port = nullptr;
        CLI::Option* user = nullptr;
        CLI::Option* password = nullptr;
        CLI::Option* mode = nullptr;
        CLI::Option* timeout = nullptr;
    };
    CLI::App* add(CLI::App& cli, const char* name, const char* help);
    // The options of the chosen command over the "loginParam" defaults; false on a bad value.
    bool options(TWorkspace& ws, DeviceCommandOptions& o) const;
    int result(const TJsonOut& out, const QString& command, int status, const QString& text) const;

    CLI::App* m_login = nullptr;
    CLI::App* m_get = nullptr;
    CLI::App* m_put = nullptr;
    CLI::App* m_reboot = nullptr;
    CLI::App* m_activate = nullptr;
    CLI::App* m_download = nullptr;
    CLI::App* m_upload = nullptr;
    CLI::App* m_music = nullptr;
    std::vector<std::pair<CLI::App*, Connection>> m_connections;

    std::string m_host, m_user, m_password, m_mode = "14";
    int m_port = 5003;
    double m_timeout = 10;
    std::string m_a1, m_a2, m_voice = "cn";
    std::vector<std::string> m_files;
};
