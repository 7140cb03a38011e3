/*
 * Adds the catalogue command to the command table. Its run walks the catalogue rows of the
 * workspace registry in their stored order and hands one worded text line and one JSON object per
 * row to the command's output.
 */
#include "TCatalogueCommand.h"

#include "TCliText.h"
#include "TCommandTable.h"
#include "TJsonOut.h"
#include "TLibraryCatalogue.h"
#include "TWorkspace.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QJsonObject>

namespace TCatalogueCommand {

namespace {

int run(TCommandContext& ctx) {
    using S = TLibraryFileRow::OnSwitch;
    for (const TLibraryFileRow& r : ctx.ws.registry().catalogue().rows()) {
        // A negative archiveRank means the row is not archived; any rank from 0 up counts as
        // archived.
        const bool archived = r.archiveRank >= 0;
        const QString where = r.onSwitch == S::Slot ? QStringLiteral("slot")
                              : r.onSwitch == S::Shared ? QStringLiteral("shared")
                                                        : QStringLiteral("none");
        const QJsonObject o{
            {QStringLiteral("file"), QString::fromLatin1(r.saveName)},
            {QStringLiteral("open"), QString::fromLatin1(r.openName)},
            {QStringLiteral("table"), r.owner},
            {QStringLiteral("onSwitch"), where},
            {QStringLiteral("sent"), r.onSwitch != S::None},
            {QStringLiteral("upload"), QString::fromLatin1(r.uploadName)},
            {QStringLiteral("download"), QString::fromLatin1(r.downloadName)},
            {QStringLiteral("needed"), r.downloadNeeded},
            {QStringLiteral("archived"), archived},
            {QStringLiteral("archive"), QString::fromLatin1(r.archiveName)},
            {QStringLiteral("optional"), r.archiveOptional},
        };
        // The same three-way choice as `where`, mapped to the text key that words the place in the
        // text line.
        const int whereKey = r.onSwitch == S::Slot ? Txt::SentToSwitchInSlotsFolder : r.onSwitch == S::Shared ? Txt::SentToSwitchShared : Txt::NotSentToSwitch;
        // Table1926 is filled with the file name, the owning table, the worded place and the
        // archived state, in that order; the line and its object go to the output together.
        ctx.out.put(TextFill::fill(CliText::text(Txt::Table1926), QString::fromLatin1(r.saveName), r.owner, CliText::text(whereKey), CliText::text(archived ? Txt::Archived : Txt::NotArchived)),
                    o);
    }
    // Succeeds even when the catalogue has no rows, in which case nothing is printed.
    return TCommandTable::Success;
}

} // namespace

void addTo(TCommandTable& table) {
    table.add("catalogue",
              CliText::usage(Txt::ListFilesOfLibrary),
              run);
}

} // namespace TCatalogueCommand
