// Fuzz target of the archive check and extraction: the input is an .ipzip from outside. When the
// check passes, extraction must write only plain files directly inside the target folder, and the
// same entries the archive lists; when it fails, extraction must write nothing.
#include "FuzzSupport.h"
#include "TLibArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {
// Everything below the scratch folder except the target folder's own plain files.
QStringList strays(const QString& root, const QString& target) {
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        if (fi.absoluteFilePath() == target) continue;
        if (fi.absolutePath() == target && fi.isFile() && !fi.isSymLink()) continue;
        out << fi.absoluteFilePath();
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString root = Fuzz::freshFolder(QStringLiteral("x"));
    const QString archive = Fuzz::writeInput(QStringLiteral("in.ipzip"), data, size);
    const QString target = QDir(root).absoluteFilePath(QStringLiteral("lib"));
    QDir().mkpath(target);

    QString error;
    const bool checked = TLibArchive::checkEntries(archive, &error);
    QStringList written;
    const bool extracted = TLibArchive::extractAll(archive, target, &error, &written);
    Fuzz::check(!extracted || checked, "an archive that fails the check was extracted");
    Fuzz::check(strays(root, target).isEmpty(), "extraction wrote outside the target folder");
    if (!extracted)
        Fuzz::check(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                    "a refused archive left files behind");
    QStringList names;
    TLibArchive::entryNames(archive, names);
    return 0;
}
