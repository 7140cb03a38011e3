#pragma once
// The system configuration file "sys.cfg" as the manager knows it: the text last read is kept and
// is the base of every save, so every line the manager does not write survives byte for byte. The
// manager writes only the four maintenance accounts ("USERINFO") and the database version
// ("SYSDB"/"VERSION"); the host parameter table writes its keys afterwards. Also carries the
// voice-navigation file "hivr.cfg" as free text.
#include "ITable.h"
#include "TTableContext.h"
#include "TextFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TSysCfgFile : public ITable {
public:
    // The four accounts in role order: super user, administrator, maintenance, ordinary.
    static constexpr int AccountCount = 4;
    // What a password field shows while it holds the stored password unchanged.
    static QString maskedPassword() { return QStringLiteral("******"); }

    explicit TSysCfgFile(TTableContext& ctx);

    // Reads a sys.cfg: keeps its text, fills the account fields, hands over the VPN heads and the
    // radio long-distance service classes, and sets the version pair. False (after a message) when
    // the file cannot be read; then nothing changes.
    bool openCfgFile(const QString& vCfgFileName);
    // Writes the kept text with the accounts and Version_New; Version_Old follows. Without a file
    // read in this run the base is an empty text, so the file holds only the manager's own keys.
    // False (after a message) when the file cannot be written or a password cannot be encrypted.
    bool saveCfgFile(const QString& vCfgFileName);
    // Replaces the voice-navigation text by the file's lines; false (after a message) when unreadable.
    bool openHIVRFile(const QString& vCfgFileName);
    // Writes the voice-navigation text; an empty text is written as eight blanks.
    bool saveHIVRFile(const QString& vCfgFileName);
    // The stored form of a new password: empty for an empty input.
    static QString EncryptStr(const QString& vStr);

    // Safety page. Changes need the safety-edit right; without it the setters refuse.
    bool canEditSafety() const;
    bool setUserName(int account, const QString& text);
    bool setPasswordField(int account, const QString& text);
    std::array<QString, AccountCount> userNames;      // USERNAME, GUEST1..GUEST3
    std::array<QString, AccountCount> passwordFields; // what the fields show: "******", typed text or empty
    std::array<QString, AccountCount> heldPasswords;  // PASSWORD, PWD1..PWD3 as stored (encrypted)

    // Voice-navigation page. Changes need the configuration-edit right.
    bool canEditHivr() const;
    bool setHivrText(const QString& text);
    QString hivrText() const { return hivrLines.join(QLatin1Char('\n')); }
    QStringList hivrLines;

    // The values handed to their tables when a file is read; never written back by the manager.
    const QString& vpnCaps() const { return m_vpnCaps; }
    const QString& radioLongDistanceSrvCls() const { return m_radioSrvCls; }
    std::function<void(const QString&)> onVpnCaps;
    std::function<void(const QString&)> onRadioLongDistanceSrvCls;
    // Runs at the start of every save (the VPN heads refresh their text there).
    std::function<void()> beforeSave;

    bool hasKeptText() const { return m_hasKept; }
    const QStringList& keptLines() const { return m_kept; }

    static const char* const kNameKeys[AccountCount];
    static const char* const kPasswordKeys[AccountCount];

    // The table contract: the first pass over sys.cfg (accounts, version, the texts it hands to
    // other tables). A library always carries sys.cfg, so there is no empty state to return to:
    // what was read stays until the next file.
    QString tableName() const override { return QStringLiteral("Sys.cfg:accounts"); }
    void initTable() override {}
    bool loadTable(const QString& path) override { return openCfgFile(path); }
    bool saveTable(const QString& path) override { return saveCfgFile(path); }
    void applyTableLanguage() override {}
    TGridProblems tableFindings() const override { return {}; }
    TTableDescriptor describe() override;

private:
    TTableContext& m_ctx;
    QStringList m_kept;
    TextFile::UndecodedLines m_keptUndecoded; // lines of m_kept whose bytes the code page cannot decode
    TextFile::UndecodedLines m_hivrUndecoded;
    bool m_hasKept = false;
    QString m_vpnCaps;
    QString m_radioSrvCls;
};
