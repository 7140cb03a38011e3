#pragma once
// The maintenance accounts the simulated switch accepts: the four USERINFO accounts of the
// library in slot A (ROOT/lib_a/sys.cfg, read at every login, passwords decrypted with the
// password codec; an account without a name is skipped) with their role codes "1000" (super user),
// "2000" (administrator), "3000" (maintenance) and "4000" (ordinary), plus an optional extra
// account with role "1000". With neither, the factory account admin / unwpc (role "1000") is the
// only one.
#include <QString>

class SwitchAccounts {
public:
    enum class Result { Accepted, UnknownUser, WrongPassword };

    SwitchAccounts(QString root, QString extraUser, QString extraPassword);

    // On Accepted, *role holds the account's role code.
    Result check(const QString& user, const QString& password, QString* role) const;

private:
    QString m_root;
    QString m_extraUser;
    QString m_extraPassword;
};
