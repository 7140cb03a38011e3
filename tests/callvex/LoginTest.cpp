// The login: the MD5 challenge where the switch offers it (the secret never crosses the
// wire), the secret itself where it does not, and a refusal where the client asked for
// the challenge and the switch offers none. The key is checked with OpenSSL's MD5, not
// the library's own.
#include "EngineRig.h"
#include "Md5.h"

#include <openssl/evp.h>

using namespace rig;
using namespace std::chrono_literals;

namespace {

std::string opensslMd5Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xf];
    }
    return out;
}

// A switch that answers "Action: Challenge" like Asterisk (or refuses it like a switch
// without it) and checks an MD5 login's key.
void offerChallenge(fakeami::FakeAmiServer& server, bool offered,
                    const std::string& challenge = "840415273") {
    server.handler = [&server, offered,
                      challenge](const fakeami::Action& a) -> std::optional<std::vector<std::string>> {
        if (a.name == "Challenge") {
            if (!offered || a.value("AuthType") != "MD5")
                return std::vector<std::string>{"Response: Error\r\nMessage: Must specify AuthType\r\n\r\n"};
            return std::vector<std::string>{"Response: Success\r\nChallenge: " + challenge + "\r\n\r\n"};
        }
        if (a.name == "Login" && a.value("AuthType") == "MD5") {
            if (a.value("Key") != opensslMd5Hex(challenge + server.secret))
                return std::vector<std::string>{"Response: Error\r\nMessage: Authentication failed\r\n\r\n"};
            // Not marked as the fake's main connection: these tests push no events.
            return std::vector<std::string>{fakeami::kLoginOk};
        }
        return std::nullopt;
    };
}

} // namespace

TEST(Md5, KnownDigestsAndEveryPaddingBoundary) {
    // RFC 1321's test suite.
    const std::pair<std::string, std::string> known[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : known)
        EXPECT_EQ(callvex::md5Hex(text), digest) << text;
    // Lengths around the block and length-field boundaries, bytes of every value.
    for (std::size_t len : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string data(len, '\0');
        for (std::size_t i = 0; i < len; ++i)
            data[i] = static_cast<char>(i * 37 + 11);
        EXPECT_EQ(callvex::md5Hex(data), opensslMd5Hex(data)) << len;
    }
}

struct LoginCase {
    const char* name;
    int login;            // CALLVEX_LOGIN_...
    bool offered;         // the switch gives a challenge
    const char* secret;   // what the client knows (the switch's is "secret")
    int init;             // Callvex_InitWithOptions' result
    const char* loginKey; // "Key" or "Secret" in the login sent; "" none sent
    bool challengeAsked;
};
class LoginModes : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginModes, SendTheSecretOnlyWhereNoChallengeIsUsed) {
    const LoginCase& c = GetParam();
    fakeami::FakeAmiServer server;
    offerChallenge(server, c.offered);
    TraceFile trace;
    callvex::Engine engine(fastTiming());
    CallvexLoginInfo info = loginInfo(server.port(), c.secret);
    CallvexOptions o{};
    o.size = sizeof o;
    o.login = c.login;
    EXPECT_EQ(engine.init(&info, &o), c.init) << trace.text();
    engine.stop();

    EXPECT_EQ(!server.actionsNamed("Challenge").empty(), c.challengeAsked);
    for (const fakeami::Action& a : server.actionsNamed("Challenge"))
        EXPECT_EQ(a.text, "Action: Challenge\r\nAuthType: MD5\r\n\r\n");
    const auto logins = server.actionsNamed("Login");
    if (std::string(c.loginKey).empty()) {
        EXPECT_TRUE(logins.empty());
        return;
    }
    ASSERT_FALSE(logins.empty());
    const std::string& text = logins.front().text;
    if (std::string(c.loginKey) == "Key") {
        EXPECT_EQ(text, "Action: Login\r\nAuthType: MD5\r\nUsername: admin\r\nKey: " +
                            opensslMd5Hex(std::string("840415273") + c.secret) + "\r\n\r\n");
        EXPECT_EQ(text.find(c.secret), std::string::npos);
    } else {
        EXPECT_EQ(text, std::string("Action: Login\r\nUsername: admin\r\nSecret: ") + c.secret + "\r\n\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, LoginModes,
    ::testing::Values(
        LoginCase{"AutoWithChallenge", CALLVEX_LOGIN_AUTO, true, "secret", 0, "Key", true},
        LoginCase{"AutoWithChallengeWrongSecret", CALLVEX_LOGIN_AUTO, true, "wrong", -1, "Key", true},
        LoginCase{"AutoWithoutChallenge", CALLVEX_LOGIN_AUTO, false, "secret", 0, "Secret", true},
        LoginCase{"ChallengeOnly", CALLVEX_LOGIN_CHALLENGE, true, "secret", 0, "Key", true},
        LoginCase{"ChallengeOnlyOnASwitchWithout", CALLVEX_LOGIN_CHALLENGE, false, "secret", -1, "", true},
        LoginCase{"PlainOnly", CALLVEX_LOGIN_PLAIN, true, "secret", 0, "Secret", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoginModes, MissingChallengeIsToldOnceAndNeverAnsweredWithTheSecret) {
    fakeami::FakeAmiServer server;
    offerChallenge(server, false);
    TraceFile trace;
    callvex::Engine engine(fastTiming());
    CallvexLoginInfo info = loginInfo(server.port());
    CallvexOptions o{};
    o.size = sizeof o;
    o.login = CALLVEX_LOGIN_CHALLENGE;
    EXPECT_EQ(engine.init(&info, &o), -1);
    std::this_thread::sleep_for(600ms); // a few more attempts of the connection thread
    engine.stop();
    EXPECT_GE(server.actionsNamed("Challenge").size(), 2u);
    EXPECT_TRUE(server.actionsNamed("Login").empty());
    const auto events = drain(engine.queue());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EV_CONNECT_REFUSED);
    EXPECT_EQ(events[0].data, "Login refused: the switch offers no challenge login");
    const std::string log = trace.text();
    EXPECT_NE(log.find("ERROR[ami.cpp:"), std::string::npos);
    EXPECT_NE(log.find("]: Login refused: the switch offers no challenge login\n"), std::string::npos) << log;
}

// Callvex_Init (no options) asks for the challenge too, and every temporary connection
// logs in the same way as the main one.
TEST(LoginModes, DefaultLoginUsesTheChallengeOnEveryConnection) {
    Rig r;
    offerChallenge(r.server, true);
    r.server.consoleOutput["core show hints"] = hintListing({hintLine("801", "SIP/801", "Idle")});
    ASSERT_EQ(r.start(), 0);
    ExtensionStatusRecord* list = nullptr;
    int32_t count = 0;
    r.engine->getExtensionsStatus(&list, &count);
    EXPECT_EQ(count, 1);
    std::free(list);
    const auto logins = r.server.actionsNamed("Login");
    ASSERT_EQ(logins.size(), 2u);
    for (const fakeami::Action& a : logins) {
        EXPECT_EQ(a.value("AuthType"), "MD5");
        EXPECT_EQ(a.text.find("Secret"), std::string::npos);
    }
    EXPECT_NE(logins[0].connection, logins[1].connection);
}
