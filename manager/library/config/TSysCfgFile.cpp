/*
 * Reads and writes sys.cfg's accounts, version and call-control texts, and holds the lines of
 * hivr.cfg. Opening sys.cfg keeps every line as read, fills four account names and stored
 * passwords, masks each field that has a password, hands the VPN and radio texts to their
 * callbacks and sets both version numbers. Saving first calls beforeSave, then rebuilds the file
 * from the kept lines, writes names, passwords (encrypted only when a field left the mask) and the
 * new version, and only after a successful write updates the stored passwords and Version_Old. The
 * setters refuse edits without the rights, or with a line break in the text.
 */
#include "TSysCfgFile.h"

#include "FileNames.h"
#include "IUserInterface.h"
#include "PasswordCodec.h"
#include "TLanguage_Pack.h"
#include "TProfile.h"
#include "TStringGrid.h"
#include "TextFile.h"
#include "TextKeys.h"

#include <QFileInfo>

// The two arrays are parallel: index i names the [USERINFO] keys of account i's name and password.
const char* const TSysCfgFile::kNameKeys[AccountCount] = {"USERNAME", "GUEST1", "GUEST2", "GUEST3"};
const char* const TSysCfgFile::kPasswordKeys[AccountCount] = {"PASSWORD", "PWD1", "PWD2", "PWD3"};

namespace {
const QString kUserInfo = QStringLiteral("USERINFO");

// A line break in a field would add lines of its own to the file.
bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString readPath(const QString& path) {
    // The file is looked up in its folder without regard to the case of its name.
    const QFileInfo fi(path);
    return FileNames::pathNoCase(fi.path(), fi.fileName());
}
} // namespace

TSysCfgFile::TSysCfgFile(TTableContext& ctx) : m_ctx(ctx) {
    // Account 0 is named "admin" before any file is read, the same default that opening uses when
    // the key is missing.
    userNames[0] = QStringLiteral("admin");
}

bool TSysCfgFile::openCfgFile(const QString& vCfgFileName) {
    QStringList lines;
    TextFile::UndecodedLines undecoded;
    QString error;
    // On a read failure the message goes to the interface and nothing already held is changed.
    if (!TextFile::readLines(readPath(vCfgFileName), TextFile::libraryCodePage(), lines, undecoded, &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error);
        return false;
    }
    // The lines are kept as read, undecoded ones included, so a save rebuilds the file from them
    // and keeps the keys this class does not handle.
    m_kept = lines;
    m_keptUndecoded = undecoded;
    m_hasKept = true;
    const TProfile cfg = TProfile::fromText(TextFile::joinLines(lines));
    for (int i = 0; i < AccountCount; ++i) {
        userNames[i] = cfg.readString(kUserInfo, QLatin1String(kNameKeys[i]),
                                      i == 0 ? QStringLiteral("admin") : QString());
        heldPasswords[i] = cfg.readString(kUserInfo, QLatin1String(kPasswordKeys[i]));
        // A field holds the mask when a password is stored and is empty otherwise; saving compares
        // against the mask to tell an untouched password from a typed one.
        passwordFields[i] = heldPasswords[i].isEmpty() ? QString() : maskedPassword();
    }
    m_vpnCaps = cfg.readString(QStringLiteral("CALLCONTROL"), QStringLiteral("VPN_CAPS"));
    m_radioSrvCls =
        cfg.readString(QStringLiteral("CALLCONTROL"), QStringLiteral("RADIO_LONG_DISTANCE_SRVCLS"));
    // The callbacks receive the texts even when they are empty, so the tables drop the previous
    // library's values.
    if (onVpnCaps) onVpnCaps(m_vpnCaps);
    if (onRadioLongDistanceSrvCls) onRadioLongDistanceSrvCls(m_radioSrvCls);
    bool ok = false;
    int version =
        cfg.readString(QStringLiteral("SYSDB"), QStringLiteral("VERSION"), QStringLiteral("0")).toInt(&ok);
    // A missing or non-numeric VERSION counts as 0. Old and new are set equal, so a freshly opened
    // library is at its own version.
    if (!ok) version = 0;
    if (m_ctx.version) {
        m_ctx.version->Version_Old = version;
        m_ctx.version->Version_New = version;
    }
    return true;
}

bool TSysCfgFile::saveCfgFile(const QString& vCfgFileName) {
    if (beforeSave) beforeSave();
    TProfile cfg = TProfile::fromLines(m_kept, m_keptUndecoded);
    cfg.setCodePage(TextFile::libraryCodePage());
    // The save works on a copy, so a failed encryption or a failed write leaves heldPasswords as
    // they were.
    std::array<QString, AccountCount> held = heldPasswords;
    for (int i = 0; i < AccountCount; ++i) {
        cfg.writeString(kUserInfo, QLatin1String(kNameKeys[i]), userNames[i]);
        // Only a field that no longer shows the mask is encrypted. An emptied field encrypts to an
        // empty string, so an empty password is written and the account's password is cleared.
        if (passwordFields[i] != maskedPassword()) {
            held[i] = EncryptStr(passwordFields[i]);
            // An empty result for a non-empty field means the encryption failed; the save stops
            // before anything is written.
            if (held[i].isEmpty() && !passwordFields[i].isEmpty()) {
                if (m_ctx.ui)
                    m_ctx.ui->error(QStringLiteral("EncryptStr: ") + QLatin1String(kPasswordKeys[i]));
                return false;
            }
        }
        cfg.writeString(kUserInfo, QLatin1String(kPasswordKeys[i]), held[i]);
    }
    // Without a version pair, VERSION is written as 0.
    const int version = m_ctx.version ? m_ctx.version->Version_New : 0;
    cfg.writeString(QStringLiteral("SYSDB"), QStringLiteral("VERSION"), QString::number(version));
    QString error;
    if (!cfg.saveAs(FileNames::writePath(vCfgFileName), &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error);
        return false;
    }
    // Only after the write succeeds do the stored passwords and Version_Old catch up with what is
    // now on disk.
    heldPasswords = held;
    if (m_ctx.version) m_ctx.version->Version_Old = m_ctx.version->Version_New;
    return true;
}

bool TSysCfgFile::openHIVRFile(const QString& vCfgFileName) {
    QStringList lines;
    TextFile::UndecodedLines undecoded;
    QString error;
    if (!TextFile::readLines(readPath(vCfgFileName), TextFile::libraryCodePage(), lines, undecoded, &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error);
        return false;
    }
    hivrLines = lines;
    m_hivrUndecoded = undecoded;
    return true;
}

bool TSysCfgFile::saveHIVRFile(const QString& vCfgFileName) {
    // A voice text with no lines, or with only one empty line, is written as a single line of
    // eight spaces rather than as an empty file.
    const QStringList lines = hivrLines.join(QString()).isEmpty() && hivrLines.size() <= 1
                                  ? QStringList{QStringLiteral("        ")}
                                  : hivrLines;
    QString error;
    // The undecoded lines read from the file are passed back to the writer together with the text.
    if (!TextFile::writeLines(FileNames::writePath(vCfgFileName), lines, TextFile::libraryCodePage(),
                              m_hivrUndecoded, &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error);
        return false;
    }
    return true;
}

QString TSysCfgFile::EncryptStr(const QString& vStr) {
    // An empty password stays empty, which is what lets saveCfgFile tell an empty password from a
    // failed encryption.
    if (vStr.isEmpty()) return QString();
    return PasswordCodec::EncryptStr(vStr);
}

bool TSysCfgFile::canEditSafety() const {
    // Without an edit-rights object every edit is allowed; otherwise the safety-edit right
    // decides.
    return !m_ctx.rights || m_ctx.rights->safetyEdit;
}

bool TSysCfgFile::setUserName(int account, const QString& text) {
    // An account outside 0..3, a text with a line break, or a missing right leaves the name
    // unchanged and answers false.
    if (!canEditSafety() || account < 0 || account >= AccountCount || hasLineBreak(text)) return false;
    userNames[account] = text;
    return true;
}

bool TSysCfgFile::setPasswordField(int account, const QString& text) {
    if (!canEditSafety() || account < 0 || account >= AccountCount || hasLineBreak(text)) return false;
    passwordFields[account] = text;
    return true;
}

bool TSysCfgFile::canEditHivr() const {
    // The voice text follows the configuration-edit right, not the safety right that guards the
    // accounts.
    return !m_ctx.rights || m_ctx.rights->configEdit;
}

bool TSysCfgFile::setHivrText(const QString& text) {
    if (!canEditHivr()) return false;
    // The edit field's text is split into lines, which become what saveHIVRFile writes.
    hivrLines = TextFile::splitLines(text);
    return true;
}

TTableDescriptor TSysCfgFile::describe() {
    // The accounts have edit fields of their own; the grid is built for the comparison.
    TGridDescriptor accounts{QStringLiteral("SafetyAccounts"), {}, 0};
    accounts.build = [this](TStringGrid& g) {
        g.setSize(3, AccountCount + 1);
        const auto str = [this](int n) { return m_ctx.lang ? m_ctx.lang->str(n) : QString(); };
        g.setRowTexts(0, {str(Txt::Account), str(Txt::UserName1146), str(Txt::Password1147)});
        for (int i = 0; i < AccountCount; ++i) {
            // The field shows "******" while it holds the stored password unchanged.
            QString pwd = passwordFields[i];
            // For the comparison, an unchanged field shows the decrypted stored password; if
            // decryption fails, it shows the stored text itself.
            if (pwd == maskedPassword())
                pwd = PasswordCodec::DecryptStr(heldPasswords[i]).value_or(heldPasswords[i]);
            g.setRowTexts(i + 1, {QString::number(i + 1), userNames[i], pwd});
        }
    };
    accounts.key = {0};
    accounts.presence = {1, 2};
    accounts.fields = {1, 2};
    // Column 2, the password, is marked secret while still being compared as a field.
    accounts.secret = {2};
    TTableDescriptor d{QStringLiteral("Sys.cfg"), 874, {accounts}, QStringLiteral("sysCfg")};
    using M = TLibraryFileRow::Missing;
    using S = TLibraryFileRow::OnSwitch;
    d.files = {{5, "Sys.cfg", "sys.cfg", M::Keep, M::Mandatory, 581, false, S::Shared, "sys.cfg", "sys.cfg", true, 5, "sys.cfg", false}};
    d.page = {QStringLiteral("TabSheet_Safety"), 874, 13};
    return d;
}
