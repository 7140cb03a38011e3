#pragma once
// The music files of one upload: each chosen file with its checked mark, a cursor on the file being
// sent, the voice library it goes to and the file-name rule of the switch's music files.
#include <QList>
#include <QString>
#include <QStringList>

class TMusicList {
public:
    struct Entry {
        QString path; // local file
        bool checked = true;
    };
    // The voice-library choices of the music dialog and their folders on the switch.
    enum Voice { Chinese = 0, English = 1, Custom = 2 };
    static QStringList voiceItems();            // "0-中文", "1-英文", "10-自定义"
    static QString voiceFolder(int voiceIndex); // "lang\cn\", "lang\en\", "lang\cust\"

    // A bare file name the switch plays: "music.pcm", "talk0.pcm" .. "talk128.pcm" or
    // "seg1.pcm" .. "seg5.pcm", compared in lower case.
    static bool isMusicFileName(const QString& bareName);
    static QString bareName(const QString& path);

    // Every file checked, cursor before the first.
    void setFiles(const QStringList& paths);
    QList<Entry> entries;
    int cursor = -1;

    // The first checked entry at or after `from`; -1 when there is none.
    int nextChecked(int from) const;
    int checkedCount() const;
};
