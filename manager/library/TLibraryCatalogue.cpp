#include "TLibraryCatalogue.h"

#include "TextKeys.h"

#include <algorithm>

namespace {

using M = TLibraryFileRow::Missing;
using S = TLibraryFileRow::OnSwitch;
using T = TTableId;

// clang-format off
const QList<TLibraryFileRow> kRows = {
//   owner           save           open           slot          folder        msg  dict   switch     upload         download       needed rank archive          opt    snapshot
    {T::Ports,       "TP.csv",      "tp.csv",      M::Keep,      M::Mandatory, Txt::CannotOpenLibraryPort, false, S::Slot,   "TP.csv",      "TP.csv",      true,  0,   "tp.csv",        false, true},
    {T::Functions,   "Fun.csv",     "fun.csv",     M::Keep,      M::Mandatory, Txt::CannotOpenLibraryFeature, false, S::Slot,   "fun.csv",     "fun.csv",     true,  3,   "fun.csv",       false, true},
    {T::Routes,      "Rtn.csv",     "rtn.csv",     M::Keep,      M::Mandatory, Txt::CannotOpenLibraryRoute, false, S::Slot,   "rtn.csv",     "rtn.csv",     true,  1,   "rtn.csv",       false, true},
    {T::SrvClasses,  "Srv.csv",     "srv.csv",     M::Keep,      M::Mandatory, Txt::CannotOpenLibraryService, false, S::Slot,   "srv.csv",     "srv.csv",     true,  2,   "srv.csv",       false, true},
    {T::Prefixes,    "OFC.csv",     "ofc.csv",     M::Keep,      M::Init,      0,   false, S::Slot,   "ofc.csv",     "ofc.csv",     false, 4,   "ofc.csv",       true,  true},
    {T::SysCfg,      "Sys.cfg",     "sys.cfg",     M::Keep,      M::Mandatory, Txt::CannotOpenLibrarySystem, false, S::Shared, "sys.cfg",     "sys.cfg",     true,  5,   "sys.cfg",       false, true},
    {T::Hivr,        "hivr.cfg",    "hivr.cfg",    M::Init,      M::Init,      0,   false, S::Shared, "hivr.cfg",    "hivr.cfg",    false, 6,   "hivr.cfg",      true,  true},
    {T::AuthPwd,     "Pwd.csv",     "Pwd.csv",     M::Init,      M::Init,      0,   false, S::Slot,   "Pwd.csv",     "Pwd.csv",     false, 7,   "Pwd.csv",       true,  true},
    {T::RadioRoutes, "RADR.csv",    "radr.csv",    M::Init,      M::Init,      0,   false, S::Shared, "RADR.csv",    "radr.csv",    false, 8,   "Radr.csv",      true,  false},
    {T::Skip,        "Skip.csv",    "Skip.csv",    M::Init,      M::Init,      0,   false, S::Shared, "Skip.csv",    "Skip.csv",    false, 9,   "Skip.csv",      true,  false},
    {T::Abd,         "ABD.csv",     "ABD.csv",     M::Init,      M::Init,      0,   false, S::Shared, "ABD.csv",     "ABD.csv",     false, 10,  "ABD.csv",       true,  false},
    {T::SipTypes,    "siptp.csv",   "siptp.csv",   M::Init,      M::Init,      0,   false, S::Slot,   "siptp.csv",   "siptp.csv",   false, 11,  "siptp.csv",     true,  false},
    {T::CentCfg,     "centcfg.csv", "centcfg.csv", M::Init,      M::Init,      0,   false, S::Shared, "centcfg.csv", "centcfg.csv", false, 12,  "centcfg.csv",   true,  false},
    {T::HostParams,  "Sys.cfg",     "sys.cfg",     M::LoadAnyway, M::LoadAnyway, 0, true,  S::None,   "",            "",            false, -1,  "",              false, false},
    {T::TrustList,   "IPMAC.csv",   "IPMAC.csv",   M::Init,      M::Init,      0,   false, S::Shared, "IPMAC.csv",   "IPMAC.csv",   false, 13,  "IPMAC.csv",     true,  false},
};
// clang-format on

QStringList archiveNames(bool snapshotOnly) {
    QList<TLibraryFileRow> archived;
    for (const TLibraryFileRow& r : kRows)
        if (r.archiveRank >= 0 && (!snapshotOnly || r.inSnapshot)) archived << r;
    std::stable_sort(
        archived.begin(), archived.end(),
        [](const TLibraryFileRow& a, const TLibraryFileRow& b) { return a.archiveRank < b.archiveRank; });
    QStringList names;
    for (const TLibraryFileRow& r : archived) {
        const QString name = QString::fromLatin1(r.archiveName);
        names << (r.archiveOptional ? QLatin1Char('[') + name + QLatin1Char(']') : name);
    }
    return names;
}

} // namespace

namespace TLibraryCatalogue {

const QList<TLibraryFileRow>& rows() {
    return kRows;
}

QStringList openOrder() {
    QStringList names;
    for (const TLibraryFileRow& r : kRows)
        names << QString::fromLatin1(r.openName);
    return names;
}

QStringList saveOrder() {
    QStringList names;
    for (const TLibraryFileRow& r : kRows)
        names << QString::fromLatin1(r.saveName);
    return names;
}

QStringList archiveList() {
    return archiveNames(false);
}

QStringList snapshotList() {
    return archiveNames(true);
}

QList<TLibraryFileRow> transferRows() {
    QList<TLibraryFileRow> out;
    for (const TLibraryFileRow& r : kRows)
        if (r.onSwitch != TLibraryFileRow::OnSwitch::None) out << r;
    return out;
}

QStringList uploadOrder() {
    QStringList names;
    for (const TLibraryFileRow& r : transferRows())
        names << QString::fromLatin1(r.uploadName);
    return names;
}

QStringList downloadOrder() {
    QStringList names;
    for (const TLibraryFileRow& r : transferRows())
        names << QString::fromLatin1(r.downloadName);
    return names;
}

QStringList libraryFiles() {
    QStringList names;
    for (const TLibraryFileRow& r : kRows) {
        const QString name = QString::fromLatin1(r.saveName);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

} // namespace TLibraryCatalogue
