// Fuzz target of the system configuration reader: the input is read as sys.cfg and as hivr.cfg,
// written back and read again; the accounts must survive the round trip when the input is text of
// the library code page (bytes it cannot hold are read as replacement characters), and hivr.cfg
// comes back byte for byte whatever it holds (line ends as CR LF).
#include "FuzzSupport.h"
#include "TSysCfgFile.h"
#include "TextFile.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::TableEnv env;
    env.reset();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = Fuzz::writeInput(QStringLiteral("Sys.cfg"), data, size);
    QString text;
    QByteArray again;
    const bool plainText = TextFile::decode(bytes, TextFile::libraryCodePage(), text) &&
                           TextFile::encode(text, TextFile::libraryCodePage(), again) && again == bytes;
    TSysCfgFile cfg(env.ctx);
    if (cfg.openCfgFile(path)) {
        const QString saved = Fuzz::scratchPath(QStringLiteral("saved.cfg"));
        if (cfg.saveCfgFile(saved) && plainText) {
            TSysCfgFile reread(env.ctx);
            Fuzz::check(reread.openCfgFile(saved), "a saved sys.cfg cannot be read");
            Fuzz::check(reread.userNames == cfg.userNames, "account names change on a save");
            Fuzz::check(reread.heldPasswords == cfg.heldPasswords, "passwords change on a save");
        }
    }
    if (cfg.openHIVRFile(path) && !cfg.hivrText().isEmpty()) {
        // The lines as read: a byte-order mark skipped, LF ends a line, a CR before it goes with it.
        QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
        QList<QByteArray> lines = body.split('\n');
        if (body.endsWith('\n')) lines.removeLast();
        QByteArray expected;
        for (QByteArray& l : lines) {
            if (l.endsWith('\r')) l.chop(1);
            expected += l + "\r\n";
        }
        const QString saved = Fuzz::scratchPath(QStringLiteral("hivr.cfg"));
        Fuzz::check(cfg.saveHIVRFile(saved), "hivr.cfg cannot be written");
        QFile f(saved);
        Fuzz::check(f.open(QIODevice::ReadOnly) && f.readAll() == expected, "hivr.cfg changes on a save");
    }
    return 0;
}
