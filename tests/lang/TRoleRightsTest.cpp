/*
 * Checks how TRoleRights maps a login reply code to a role and its port, safety and config edit
 * rights, ignores roles outside its table, calls listeners added with addListener, and takes role
 * names from an applied language pack. Each test builds its own TRoleRights, so nothing carries
 * over between tests.
 */
#include "TRoleRights.h"
#include "QtPrinters.h"
#include "TLanguage_Pack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct LoginCase {
    const char* retCode;
    int role;
    bool portEdit;
    bool safetyEdit;
    bool configEdit;
};

class LoginReply : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginReply, CodeGivesRoleAndRights) {
    const LoginCase& c = GetParam();
    TRoleRights rights;
    // Starting from role 3, which has no right, proves that a reply giving role 0 actively sets
    // every right instead of leaving them untouched.
    rights.refreshRoleRight(3); // start from the role with no rights
    rights.loginReply(QString::fromLatin1(c.retCode));
    EXPECT_EQ(rights.role(), c.role);
    EXPECT_EQ(rights.hasPortEditRight(), c.portEdit);
    EXPECT_EQ(rights.hasSafetyEditRight(), c.safetyEdit);
    EXPECT_EQ(rights.hasConfigEditRight(), c.configEdit);
}

// Codes match exactly: "4000 " with a trailing space and "0" both fall to role 0 with every right,
// just like an empty code.
INSTANTIATE_TEST_SUITE_P(
    Codes, LoginReply,
    ::testing::Values(LoginCase{"1000", 0, true, true, true}, LoginCase{"2000", 1, true, false, true},
                      LoginCase{"3000", 2, true, false, false}, LoginCase{"4000", 3, false, false, false},
                      // unknown codes grant role 0
                      LoginCase{"5000", 0, true, true, true}, LoginCase{"", 0, true, true, true},
                      LoginCase{"4000 ", 0, true, true, true}, LoginCase{"0", 0, true, true, true}));

TEST(TRoleRights, BeforeAnyLoginEveryRightIsGranted) {
    TRoleRights rights;
    EXPECT_EQ(rights.role(), 0);
    EXPECT_TRUE(rights.hasPortEditRight());
    EXPECT_TRUE(rights.hasSafetyEditRight());
    EXPECT_TRUE(rights.hasConfigEditRight());
    EXPECT_EQ(rights.roleName(), QStringLiteral("超级用户"));
}

TEST(TRoleRights, RoleOutsideTheTableChangesNothing) {
    TRoleRights rights;
    rights.refreshRoleRight(2);
    int told = 0;
    rights.addListener([&](const TRoleRights&) { ++told; });
    // Indices below 0 or above 3 are ignored: role 2, its rights and its name all stay, and no
    // listener is called.
    for (int bad : {-1, 4, 1000}) {
        rights.refreshRoleRight(bad);
        EXPECT_EQ(rights.role(), 2);
        EXPECT_TRUE(rights.hasPortEditRight());
        EXPECT_FALSE(rights.hasConfigEditRight());
        EXPECT_EQ(rights.roleName(), QStringLiteral("维护人员"));
    }
    EXPECT_EQ(told, 0);
}

TEST(TRoleRights, ListenersAreToldEveryRoleChange) {
    TRoleRights rights;
    QStringList seen;
    const int id = rights.addListener([&](const TRoleRights& r) { seen << r.roleName(); });
    rights.loginReply(QStringLiteral("3000"));
    // A repeated reply still calls the listener, so listeners hear every reply rather than only
    // changes of role; the junk reply calls it with the role-0 name.
    rights.loginReply(QStringLiteral("3000"));
    rights.loginReply(QStringLiteral("junk"));
    rights.removeListener(id);
    // After removal the listener is not called, so exactly three names are seen.
    rights.refreshRoleRight(1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("维护人员"), QStringLiteral("维护人员"),
                                 QStringLiteral("超级用户")}));
}

TEST(TRoleRights, ListenerMayRemoveItselfWhileTold) {
    TRoleRights rights;
    int told = 0;
    int id = 0;
    id = rights.addListener([&](const TRoleRights&) {
        ++told;
        // Removing itself during the call must not break the notification in progress; the second
        // refresh then finds no listener, so told stays 1.
        rights.removeListener(id);
    });
    rights.refreshRoleRight(1);
    rights.refreshRoleRight(2);
    EXPECT_EQ(told, 1);
}

TEST(TRoleRights, RoleNamesFollowTheAppliedPack) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("ini"));
    QFile f(dir.path() + QStringLiteral("/ini/lang_English.lan"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Public]\r\nstr_891=User: %s\r\nstr_892=Super "
            "user\r\nstr_893=Administrator\r\nstr_894=Maintenance\r\n");
    f.close();
    TLanguage_Pack pack(dir.path());
    pack.loadPack(TLanguage_Pack::English);

    TRoleRights rights;
    rights.applyLanguage(pack);
    // The written pack gives three role names; the fourth role's name comes out as (Null), and an
    // index past the table gives an empty string.
    EXPECT_EQ(rights.roleNames(), (QStringList{QStringLiteral("Super user"), QStringLiteral("Administrator"),
                                               QStringLiteral("Maintenance"), QStringLiteral("(Null)")}));
    rights.loginReply(QStringLiteral("2000"));
    EXPECT_EQ(rights.roleName(), QStringLiteral("Administrator"));
    EXPECT_EQ(rights.roleName(7), QString());
    // A reply code outside the table shows the name of role 0.
    rights.loginReply(QStringLiteral("9999"));
    // roleDisplayText fills the pack's "User: %s" pattern with the current role's name.
    EXPECT_EQ(rights.roleDisplayText(pack), QStringLiteral("User: Super user"));
}

} // namespace
