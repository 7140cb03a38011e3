/*
 * Checks a login against an account list built afresh on each call. The list holds the optional
 * extra account first, then the named accounts from the slot A configuration file. The factory
 * account is added only when neither of those exists. The first entry whose user and password both
 * match decides the role. A user that appears only with other passwords counts as a wrong
 * password.
 */
#include "SwitchAccounts.h"

#include "FileNames.h"
#include "PasswordCodec.h"
#include "TProfile.h"

#include <QList>

namespace {
struct Account {
    QString user;
    QString password; // plain
    QString role;
};
} // namespace

SwitchAccounts::SwitchAccounts(QString root, QString extraUser, QString extraPassword)
    : m_root(std::move(root)), m_extraUser(std::move(extraUser)), m_extraPassword(std::move(extraPassword)) {}

SwitchAccounts::Result SwitchAccounts::check(const QString& user, const QString& password,
                                             QString* role) const {
    QList<Account> accounts;
    if (!m_extraUser.isEmpty()) accounts.append({m_extraUser, m_extraPassword, QStringLiteral("1000")});

    bool haveConfig = false;
    const QString slotA = FileNames::findDirNoCase(m_root, QStringLiteral("lib_a"));
    // Folder and file are looked up case-insensitively; a missing folder or file leaves haveConfig
    // false.
    const QString cfg = slotA.isEmpty() ? QString() : FileNames::findNoCase(slotA, QStringLiteral("sys.cfg"));
    if (!cfg.isEmpty()) {
        TProfile profile;
        // A file that fails to load counts as no configuration, so the factory fallback may still
        // apply.
        if (profile.load(cfg, QStringLiteral("GBK"))) {
            haveConfig = true;
            const QString section = QStringLiteral("USERINFO");
            const struct {
                const char* nameKey;
                const char* passwordKey;
                const char* role;
            } keys[] = {{"USERNAME", "PASSWORD", "1000"},
                        {"GUEST1", "PWD1", "2000"},
                        {"GUEST2", "PWD2", "3000"},
                        {"GUEST3", "PWD3", "4000"}};
            for (const auto& k : keys) {
                // Only the first account gets a default name when its key is absent, so guest
                // accounts without a name are skipped below.
                const QString def = QLatin1String(k.nameKey) == QLatin1String("USERNAME")
                                        ? QStringLiteral("admin")
                                        : QString();
                const QString name = profile.readString(section, QLatin1String(k.nameKey), def);
                if (name.isEmpty()) continue;
                const QString stored = profile.readString(section, QLatin1String(k.passwordKey));
                // A stored text that does not decrypt matches no password.
                QString plain;
                // An empty stored password leaves plain empty, so that account matches an empty
                // password.
                if (!stored.isEmpty()) {
                    const auto decrypted = PasswordCodec::DecryptStr(stored);
                    plain = decrypted ? *decrypted : QStringLiteral("\x01undecryptable");
                }
                accounts.append({name, plain, QLatin1String(k.role)});
            }
        }
    }
    if (!haveConfig && m_extraUser.isEmpty())
        accounts.append({QStringLiteral("admin"), QStringLiteral("unwpc"), QStringLiteral("1000")});

    bool known = false;
    for (const Account& a : accounts) {
        // The same name may appear more than once, for example as both the extra account and a
        // configured one; each entry is tried in order until one password matches.
        if (a.user != user) continue;
        known = true;
        if (a.password == password) {
            *role = a.role;
            return Result::Accepted;
        }
    }
    return known ? Result::WrongPassword : Result::UnknownUser;
}
