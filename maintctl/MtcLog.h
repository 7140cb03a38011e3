#pragma once
// The control's log writer. Each call appends one record to a dated file in the folder of the
// control's own library file: "mtcLog.txt" for the control, "update.log" for upload split reports,
// each followed directly by the date as YYYYMMDD (one file per day, e.g. mtcLog.txt20181009).
// A record is
//     "[" date time "](" code "):" text
// written inside double quotes and ended by CR LF, in the wire code page. Writing never fails its
// caller: a file that cannot be opened or written loses the line without notice.
#include <QDateTime>
#include <QString>

#include <functional>

class MtcLog {
public:
    static void writeLog(const QString& fileName, qint32 code, const QString& text);
    static void log(qint32 code, const QString& text) { writeLog(QStringLiteral("mtcLog.txt"), code, text); }

    // The folder of the library file that holds this code (with a trailing "/").
    static QString libraryFolder();
    // The folder the logs go to: libraryFolder() unless overridden (an empty text restores it).
    static QString folder();
    static void setFolder(const QString& folder);
    // The clock used for file names and records (tests pin it); an empty function restores it.
    static void setClock(std::function<QDateTime()> clock);
    // The path of today's file of the given name.
    static QString pathFor(const QString& fileName);
};
