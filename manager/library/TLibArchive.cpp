/*
 * Packs and unpacks library archives through libzip. addFiles stages each listed file, keeping
 * entries that are newer than their file, and zip_close then writes the archive while a callback
 * turns libzip's overall fraction into per-entry progress. extractAll opens with a consistency
 * check, vets every entry and reads them all into memory, and only then writes anything under the
 * target folder. checkEntries takes the same path with no target. Every failure fills an optional
 * error string built from the program's texts plus libzip or errno descriptions.
 */
#include "TLibArchive.h"

#include "CoreTexts.h"
#include "TextFill.h"

#include "FileNames.h"
#include "SystemError.h"
#include "TextFile.h"
#include "TextKeys.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <zip.h>

namespace TLibArchive {

namespace {

constexpr zip_uint32_t kDeflateLevel = 6;
// A library is a few megabytes; anything far beyond that is not one of ours.
constexpr zip_uint64_t kMaxEntrySize = 256ull * 1024 * 1024;
// DOS times in zip entries have a resolution of two seconds.
constexpr qint64 kTimeResolution = 2;

// libzip's text; a system error in it gets its errno name, as every local file error does.
QString zipError(zip_t* za) {
    zip_error_t* err = zip_get_error(za);
    const QString text = QString::fromLocal8Bit(zip_strerror(za));
    // Only system-type errors carry an errno worth naming; libzip's own errors keep its text
    // alone.
    if (zip_error_system_type(err) != ZIP_ET_SYS) return text;
    const QString name = SystemError::name(zip_error_code_system(err));
    return name.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, name);
}

// zip_open's code keeps no system error: `sysError` is errno as zip_open left it.
QString openError(int code, int sysError) {
    // zip_open gives back only a code, so a temporary zip_error_t is built from it to get the text
    // and is released before returning.
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    QString text = QString::fromLocal8Bit(zip_error_strerror(&err));
    // errno is added only for system-type codes and only when zip_open left it non-zero.
    if (zip_error_system_type(&err) == ZIP_ET_SYS && sysError)
        text += QStringLiteral(": ") + SystemError::describe(sysError);
    zip_error_fini(&err);
    return text;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

struct ProgressState {
    const Progress* progress = nullptr;
    QStringList order; // entry names in the order libzip writes them
    int lastIndex = -1;
    int lastPercent = -1;
};

// Maps the overall fraction onto the entry list. With 4 entries, fraction 0.6 gives pos 2.4, so
// entry 2 at 40 percent. A fraction of 1 or more forces the last entry to 100.
void progressCallback(zip_t*, double fraction, void* ud) {
    auto* st = static_cast<ProgressState*>(ud);
    if (!st->progress || !*st->progress || st->order.isEmpty()) return;
    const int n = st->order.size();
    const double pos = fraction * n;
    int index = qBound(0, int(pos), n - 1);
    int percent = qBound(0, int((pos - index) * 100.0 + 0.5), 100);
    if (fraction >= 1.0) {
        index = n - 1;
        percent = 100;
    }
    // An entry that was left behind has finished.
    if (st->lastIndex >= 0 && index > st->lastIndex && st->lastPercent < 100)
        (*st->progress)(st->order.at(st->lastIndex), 100);
    // The callback is reported to only when the entry or the percent changes.
    if (index == st->lastIndex && percent == st->lastPercent) return;
    st->lastIndex = index;
    st->lastPercent = percent;
    (*st->progress)(st->order.at(index), percent);
}

} // namespace

// Backslashes count as separators, so "a\..\b" splits into a, .., b and is refused. "C:x" is
// refused as a drive name. Empty parts are skipped, so "a//b" passes but "//" has no parts and
// fails.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.contains(QChar(0))) return false;
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/'))) return false;
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':')) return false;
    const QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return false;
    for (const QString& p : parts)
        if (p == QLatin1String("..") || p == QLatin1String(".")) return false;
    return true;
}

bool addFiles(const QString& archive, const QString& dir, const QStringList& names, const Progress& progress,
              QString* error) {
    // Every file is checked before the archive is opened, so a missing one leaves the archive
    // untouched.
    for (const QString& name : names) {
        if (!QFileInfo(FileNames::join(dir, name)).isFile()) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::FileNotFound), FileNames::join(dir, name)));
            return false;
        }
    }
    int code = 0;
    // errno is cleared just before zip_open and read right after it, so openError sees what
    // zip_open left and not an older value.
    errno = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    const int sysError = errno;
    if (!za) {
        setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveOpen), archive, openError(code, sysError)));
        return false;
    }
    for (const QString& name : names) {
        const QString path = FileNames::join(dir, name);
        const QFileInfo fi(path);
        const QByteArray entryName = name.toUtf8();
        const qint64 fileTime = fi.lastModified().toSecsSinceEpoch();
        // ZIP_FL_NOCASE lets "Lib.txt" find an existing "lib.txt".
        const zip_int64_t existing = zip_name_locate(za, entryName.constData(), ZIP_FL_NOCASE);
        if (existing >= 0) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(za, zip_uint64_t(existing), 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME) &&
                qint64(st.mtime) >= fileTime + kTimeResolution)
                continue; // the entry is newer than the file: keep it
            // An entry spelled differently is deleted, so the new one takes the listed spelling.
            // An entry spelled the same is replaced by ZIP_FL_OVERWRITE below.
            if (QString::fromUtf8(zip_get_name(za, zip_uint64_t(existing), 0)) != name)
                zip_delete(za, zip_uint64_t(existing));
        }
        zip_source_t* src = zip_source_file(za, QFile::encodeName(path).constData(), 0, -1);
        if (!src) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::ReadWith), path, zipError(za)));
            // Nothing is written before zip_close; discarding drops every change staged so far and
            // leaves the file as it was.
            zip_discard(za);
            return false;
        }
        const zip_int64_t index =
            zip_file_add(za, entryName.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveAdd), name, zipError(za)));
            // When zip_file_add fails, the source still belongs to the caller, so it is freed
            // here.
            zip_source_free(src);
            zip_discard(za);
            return false;
        }
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
        // The entry gets the file's own time, so the next update compares like with like.
        zip_file_set_mtime(za, zip_uint64_t(index), time_t(fileTime), 0);
    }

    ProgressState state;
    state.progress = &progress;
    // The order is taken after staging, so it also holds the entries that were kept, in index
    // order.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* n = zip_get_name(za, zip_uint64_t(i), 0)) state.order << QString::fromUtf8(n);
    // libzip reports each 0.1 percent of progress. The state lives on this stack frame, which
    // outlasts zip_close.
    zip_register_progress_callback_with_state(za, 0.001, progressCallback, nullptr, &state);
    if (zip_close(za) != 0) {
        setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveWrite), archive, zipError(za)));
        // A failed zip_close leaves the handle open, so it is discarded.
        zip_discard(za);
        return false;
    }
    // If the callback never reported 100 for the last entry, it is finished here.
    if (progress && !state.order.isEmpty() && state.lastPercent < 100) progress(state.order.last(), 100);
    return true;
}

// Lists names as stored, without the checks listEntries makes.
bool entryNames(const QString& archive, QStringList& names, QString* error) {
    names.clear();
    int code = 0;
    errno = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    const int sysError = errno;
    if (!za) {
        setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveOpen), archive, openError(code, sysError)));
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    zip_discard(za);
    return true;
}

bool checkEntries(const QString& archive, QString* error) {
    // Reading every entry runs every check; nothing is written without a target.
    return extractAll(archive, QString(), error, nullptr);
}

namespace {

// size is the size the archive states, or 0 when it states none.
struct Entry {
    zip_uint64_t index;
    QString name;
    zip_uint64_t size;
};

// Lists the file entries, refusing the archive when any entry could land outside the target
// folder, is encrypted or is far too large for a library file.
bool listEntries(zip_t* za, const QString& archive, QList<Entry>& entries, QString* error) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveRead), archive, zipError(za)));
            return false;
        }
        const QString name = QString::fromUtf8(st.name);
        // Folder entries must have a safe name but are otherwise skipped.
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            if (!isSafeEntryName(name)) {
                setError(error, TextFill::fill(CoreTexts::text(Txt::EntryOutside), name));
                return false;
            }
            continue; // folders are not part of a library
        }
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix, the upper 16 bits of the external attributes hold the file
        // mode; a link entry is refused like an unsafe name.
        zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes);
        const bool isLink = opsys == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
        if (!isSafeEntryName(name) || isLink) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::EntryOutside), name));
            return false;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::EntryEncrypted), name));
            return false;
        }
        if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntrySize) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::EntryOversized), name));
            return false;
        }
        // With no stated size the entry is taken as 0 bytes, so readEntries reads nothing and any
        // byte it then finds marks the entry damaged.
        entries.append({zip_uint64_t(i), name, (st.valid & ZIP_STAT_SIZE) ? st.size : 0});
    }
    return true;
}

// Reads each entry whole; an entry shorter or longer than its stated size is damaged.
bool readEntries(zip_t* za, const QString& archive, const QList<Entry>& entries, QList<QByteArray>& contents,
                 QString* error) {
    for (const Entry& e : entries) {
        zip_file_t* zf = zip_fopen_index(za, e.index, 0);
        if (!zf) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::EntryRead), e.name, archive, zipError(za)));
            return false;
        }
        QByteArray data;
        data.resize(qsizetype(e.size));
        // A stated size of 10 must read exactly 10 bytes. The extra one-byte read must then return
        // nothing, or the entry is longer than stated.
        zip_int64_t got = e.size ? zip_fread(zf, data.data(), e.size) : 0;
        char extra;
        const bool longer = zip_fread(zf, &extra, 1) > 0;
        zip_fclose(zf);
        if (got < 0 || zip_uint64_t(got) != e.size || longer) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::EntryDamaged), e.name, archive));
            return false;
        }
        contents.append(data);
    }
    return true;
}

// Writes the entries under `targetDir`, creating the folders they name.
bool writeEntries(const QString& targetDir, const QList<Entry>& entries, const QList<QByteArray>& contents,
                  QString* error, QStringList* written) {
    if (written) written->clear();
    // Backslashes in entry names become slashes, so nested names create their folders under base.
    const QString base = FileNames::withSlash(targetDir);
    for (int i = 0; i < entries.size(); ++i) {
        QString rel = entries[i].name;
        rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QFileInfo target(base + rel);
        QString why;
        if (!SystemError::makePath(target.path(), &why)) {
            setError(error, TextFill::fill(CoreTexts::text(Txt::CreateFolderWhy), target.path(), why));
            return false;
        }
        const QString path = FileNames::writePath(target.filePath());
        QString err;
        if (!TextFile::writeBytes(path, contents[i], &err)) {
            setError(error, err);
            return false;
        }
        // The list holds the paths actually written, in entry order; after a failure it holds
        // those written before it.
        if (written) written->append(path);
    }
    return true;
}

} // namespace

bool extractAll(const QString& archive, const QString& targetDir, QString* error, QStringList* written) {
    int code = 0;
    errno = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening it.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    const int sysError = errno;
    if (!za) {
        setError(error, TextFill::fill(CoreTexts::text(Txt::ArchiveOpen), archive, openError(code, sysError)));
        return false;
    }
    // Read everything before writing anything, so a damaged archive leaves the folder as it was.
    QList<Entry> entries;
    QList<QByteArray> contents;
    // Reading starts only after listing passes; whichever step fails sets the error.
    const bool read =
        listEntries(za, archive, entries, error) && readEntries(za, archive, entries, contents, error);
    // The archive is closed before any file is written; everything needed is already in memory.
    zip_discard(za);
    if (!read) return false;
    // An empty target is how checkEntries asks for the checks alone.
    if (targetDir.isEmpty()) return true;
    return writeEntries(targetDir, entries, contents, error, written);
}

} // namespace TLibArchive
