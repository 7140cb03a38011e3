#pragma once
// zvctl textconv FILE: one library file as titled rows, for git's textconv (git diff, git log -p):
// one line per row, its key and then "title=value" pairs, in the chosen language. git hands over
// a temporary copy named "XXXXXX_TP.csv"; the library file is known by the end of the name. The
// file is read beside the other files of the installed sample library, so it shows as the library
// manager reads it. A file that is not a library file, or that cannot be read whole, is printed
// as it is.
class TCommandTable;

namespace TTextconvCommand {

void addTo(TCommandTable& table);

} // namespace TTextconvCommand
