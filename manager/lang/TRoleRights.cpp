/*
 * Maps login reply codes to one of four roles through a constant table of rights. The current
 * role's rights are kept in flags, and the role names in a list that starts as fixed literals and
 * is replaced by pack texts in applyLanguage. refreshRoleRight is the only place rights change,
 * and afterwards it calls each registered listener.
 */
#include "TRoleRights.h"

#include "TFixedTexts.h"
#include "TLanguage_Pack.h"
#include "TextKeys.h"

namespace {

struct RoleRow {
    const char* code;
    bool portEdit;
    bool safetyEdit;
    bool configEdit;
};

// A row's index is the role number, and its code is compared with the login reply.
constexpr RoleRow kRoles[TRoleRights::RoleCount] = {
    {"1000", true, true, true},
    {"2000", true, false, true},
    {"3000", true, false, false},
    {"4000", false, false, false},
};

// The role names in role order.
constexpr Txt::Key kRoleNames[] = {Txt::SuperUser892, Txt::Administrator893, Txt::Maintenance894,
                                   Txt::OrdinaryUser895};
constexpr Txt::Key kRoleDisplay = Txt::User;

} // namespace

TRoleRights::TRoleRights()
    : m_names{TFixedTexts::text(TFixedTexts::RoleSuperUser), TFixedTexts::text(TFixedTexts::RoleAdministrator),
              TFixedTexts::text(TFixedTexts::RoleMaintenance), TFixedTexts::text(TFixedTexts::RoleOrdinary)} {}

void TRoleRights::refreshRoleRight(int vUserID) {
    if (vUserID < 0 || vUserID >= RoleCount) return;
    m_role = vUserID;
    m_portEdit = kRoles[vUserID].portEdit;
    m_safetyEdit = kRoles[vUserID].safetyEdit;
    m_configEdit = kRoles[vUserID].configEdit;
    // A listener may remove itself while it is told.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(*this);
}

int TRoleRights::roleFromLoginCode(const QString& retCode) {
    for (int r = 0; r < RoleCount; ++r)
        if (retCode == QLatin1String(kRoles[r].code)) return r;
    // An unknown code gives role 0, the role with every right.
    return 0;
}

void TRoleRights::loginReply(const QString& retCode) {
    refreshRoleRight(roleFromLoginCode(retCode));
}

QString TRoleRights::roleName(int role) const {
    // An out-of-range role gives an empty string, not an exception.
    if (role < 0 || role >= RoleCount) return QString();
    return m_names.at(role);
}

QString TRoleRights::roleDisplayText(const TLanguage_Pack& pack) const {
    // The current role's name fills the place in the pack text Txt::User.
    return pack.format(kRoleDisplay, {roleName()});
}

void TRoleRights::applyLanguage(const TLanguage_Pack& pack) {
    for (int r = 0; r < RoleCount; ++r)
        m_names[r] = pack.str(kRoleNames[r]);
}

int TRoleRights::addListener(Listener listener) {
    // Ids start at 1 and only grow, so removing an old id never removes a newer listener.
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void TRoleRights::removeListener(int id) {
    m_listeners.erase(id);
}
