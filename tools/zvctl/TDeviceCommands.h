#pragma once
// The device commands of zvctl: login, get, put, reboot, activate, download, upload and music.
// Each logs in first, runs in a Qt event loop, then logs out, and answers the exit status
// (0 success, 1 the switch refused or a check failed, 2 usage, 3 no connection).
#include <CLI/CLI.hpp>

#include <QString>

#include <string>
#include <vector>

class TCommandTable;
struct TCommandContext;
struct DeviceCommandOptions;
class TWorkspace;

class TDeviceCommands {
public:
    // Adds the device commands and their options (accepted before and after the command word).
    static void addTo(TCommandTable& table);

    // "A".."D" (any case) to 0..3; -1 otherwise.
    static int slotArg(const QString& text);

private:
    // The connection options over the "loginParam" defaults of `ws`; false on a bad value.
    bool options(TWorkspace& ws, DeviceCommandOptions& o) const;
    static int result(TCommandContext& ctx, const QString& command, int status, const QString& text);

    int single(TCommandContext& ctx, const QString& command);
    int download(TCommandContext& ctx);
    int upload(TCommandContext& ctx);
    int music(TCommandContext& ctx);

    CLI::Option* m_hostOpt = nullptr;
    CLI::Option* m_userOpt = nullptr;
    CLI::Option* m_passwordOpt = nullptr;
    std::string m_host, m_user, m_password, m_mode = "14";
    int m_port = 5003;
    double m_timeout = 10;
    std::string m_a1, m_a2, m_voice = "cn";
    std::vector<std::string> m_files;
};
