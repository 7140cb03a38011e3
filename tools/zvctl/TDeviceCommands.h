#pragma once
// The device commands of zvctl: login, get, put, reboot, activate, download, upload and music.
// Each logs in first, runs in a Qt event loop, then logs out, and answers the exit status of
// TFailure: the same for one kind of failure on every command.
#include <CLI/CLI.hpp>

#include "TFailure.h"

#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

class TCheckGate;
class TCommandTable;
struct TCommandContext;
struct DeviceCommandOptions;
class TWorkspace;

// The device options of the whole command line (--host --port --user --password --mode --timeout),
// one set for every command that talks to the switch.
class TDeviceOptions {
public:
    // Adds the options, taken by `commands` only.
    void addTo(TCommandTable& table, std::initializer_list<CLI::App*> commands);
    // Lets `command` take them too.
    void allow(TCommandTable& table, CLI::App* command) const;
    // The options given over the "loginParam" defaults of `ws`; false (and a message) without a
    // usable address (a host name or an address, optionally with ":port"; not a bare number) or
    // with a password file that cannot be read. `why` gets the message.
    bool resolve(TWorkspace& ws, DeviceCommandOptions& o, QString* why = nullptr) const;

private:
    CLI::App* m_taker = nullptr; // a command that takes them
    CLI::Option* m_hostOpt = nullptr;
    CLI::Option* m_portOpt = nullptr;
    CLI::Option* m_userOpt = nullptr;
    CLI::Option* m_passwordOpt = nullptr;
    CLI::Option* m_passwordFileOpt = nullptr;
    std::string m_host, m_user, m_password, m_passwordFile, m_mode = "14";
    int m_port = 5003;
    double m_timeout = 10;
};

class TDeviceCommands {
public:
    // Adds the device commands and the device options (accepted before and after the command
    // word); answers the options for other commands that talk to the switch. Uploads pass `gate`.
    static const TDeviceOptions& addTo(TCommandTable& table, const TCheckGate& gate);

    // "A".."D" (any case) to 0..3; -1 (after saying so on stderr) otherwise.
    static int slotArg(const QString& text);

private:
    bool options(TWorkspace& ws, DeviceCommandOptions& o, QString* why) const {
        return m_connection.resolve(ws, o, why);
    }
    // Prints the result (with --json, its object) and answers the exit status.
    static int result(TCommandContext& ctx, const QString& command, const TFailure& failure,
                      const QString& text = QString());

    int single(TCommandContext& ctx, const QString& command);
    int download(TCommandContext& ctx);
    // download --dest: the slot into a folder or archive of the user's choosing.
    int downloadTo(TCommandContext& ctx, int slot, const QString& dest);
    int upload(TCommandContext& ctx);
    int music(TCommandContext& ctx);

    TDeviceOptions m_connection;
    const TCheckGate* m_gate = nullptr;
    std::string m_a1, m_a2, m_dest, m_voice = "cn";
    std::vector<std::string> m_files;
};
