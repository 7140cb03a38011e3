#pragma once
// zvctl catalogue: the files of a library as the registered tables name them, one line per file
// in the order a library is read and written: the file, the table that reads it, where the switch
// keeps it (in the slot's folder, shared by every slot, or not at all) and whether an export
// archives it. Scripts that put a library on a switch read it with --json instead of keeping
// lists of their own.
class TCommandTable;

namespace TCatalogueCommand {

void addTo(TCommandTable& table);

} // namespace TCatalogueCommand
