#pragma once
// Where the switch's maintenance login password is kept: the desktop's secret store where one
// runs (Secret Service on Linux, through QtKeychain), else only the settings file the earlier
// program read it from (ini/sys.ini "loginParam"/"passWord", in clear), which is then read but
// never written. A password still in the settings file is moved into the secret store on first
// use, so nothing is lost on upgrade and the clear copy goes.
#include <QString>

class TProfile;

// One secret store; the real one wraps QtKeychain, tests give their own.
class ISecretBackend {
public:
    enum class Result { Found, NotFound, Unavailable };
    virtual ~ISecretBackend() = default;
    // Unavailable: no secret store runs (or it did not answer in time).
    virtual Result read(const QString& account, QString* secret) = 0;
    virtual bool write(const QString& account, const QString& secret) = 0;
    // Removes an entry; false when it could not (or the store cannot remove).
    virtual bool remove(const QString& account) {
        (void)account;
        return false;
    }
};

class TPasswordStore {
public:
    enum class Place {
        SecretStore,  // kept in the desktop's secret store
        SettingsFile, // no secret store runs: read from the settings file, not remembered
    };

    // settings: the loaded ini/sys.ini, saved after a move. Both outlive the store.
    TPasswordStore(TProfile& settings, ISecretBackend& backend);

    // The password for user at host:port; empty when none is kept. A password in the settings
    // file is moved into the secret store (written there, then removed from the file and the file
    // saved); moved() tells when this happened. A clear copy beside an entry of the store goes. An
    // entry of earlier versions, named without the port, is moved once to this port's entry.
    QString read(const QString& host, quint16 port, const QString& user);
    // Keeps the password for user at host:port in the secret store. False where none runs: the
    // settings file is never written in clear.
    bool remember(const QString& host, quint16 port, const QString& user, const QString& password);

    Place place() const { return m_place; }
    bool moved() const { return m_moved; }

    // The secret store's entry: one per switch (address and port: two switches reached through
    // SSH tunnels on 127.0.0.1 are two entries) and user.
    static QString account(const QString& host, quint16 port, const QString& user);
    // The entry as earlier versions named it, without the port.
    static QString oldAccount(const QString& host, const QString& user);
    // The service name the entries are kept under.
    static const QString kService;

private:
    TProfile& m_settings;
    ISecretBackend& m_backend;
    Place m_place = Place::SettingsFile;
    bool m_moved = false;
};
