#pragma once
// The current user role and the three edit rights derived from it. The switch reports the role at
// login; the table editors ask for the rights before they let a cell change.
//
//   role  login code  port edit  safety edit  configuration edit
//   0     "1000"      yes        yes          yes     (super user; also before any login)
//   1     "2000"      yes        no           yes     (administrator)
//   2     "3000"      yes        no           no      (maintenance)
//   3     "4000"      no         no           no      (ordinary user)
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class TLanguage_Pack;

class TRoleRights {
public:
    static constexpr int RoleCount = 4;
    using Listener = std::function<void(const TRoleRights&)>;

    // Role 0 with every right; role names are the Chinese literals until a pack is applied.
    TRoleRights();

    // Sets the role and its rights and tells every listener. A value outside 0..3 changes nothing and
    // tells nobody, so the role always has a name and rights that belong to it.
    void refreshRoleRight(int vUserID);
    // The role of a login reply code: 0, 1, 2, 3 for "1000", "2000", "3000", "4000", else 0.
    static int roleFromLoginCode(const QString& retCode);
    // A login reported its role: refreshRoleRight with the role of the code.
    void loginReply(const QString& retCode);

    int role() const { return m_role; }
    bool hasPortEditRight() const { return m_portEdit; }
    bool hasSafetyEditRight() const { return m_safetyEdit; }
    bool hasConfigEditRight() const { return m_configEdit; }

    QString roleName() const { return m_names.at(m_role); }
    QString roleName(int role) const;
    const QStringList& roleNames() const { return m_names; }
    // The status-bar text of the current role: str_891 with the role name in its "%s".
    QString roleDisplayText(const TLanguage_Pack& pack) const;
    // The role names become str_892 .. str_895 of the pack.
    void applyLanguage(const TLanguage_Pack& pack);

    // Called after every change of role (also when the same role is set again). Answers an id
    // for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    int m_role = 0;
    bool m_portEdit = true;
    bool m_safetyEdit = true;
    bool m_configEdit = true;
    QStringList m_names;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
};
