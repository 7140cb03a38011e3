#pragma once
// What the reader fuzz targets share: a scratch folder for inputs that readers take as files,
// a table context over the installed files with the English pack, and a check that stops the run.
#include "TLanguage_Pack.h"
#include "TRecordingUi.h"
#include "TTableContext.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Writes the input to `name` in a scratch folder of this run and answers its path.
QString writeInput(const QString& name, const std::uint8_t* data, std::size_t size);
// A path in the scratch folder (not created).
QString scratchPath(const QString& name);
// An empty folder in the scratch folder (emptied when it exists).
QString freshFolder(const QString& name);
// Aborts the run with `what` when `ok` is false.
void check(bool ok, const char* what);

// A table context as the workspace sets it up; reset() before each input so nothing piles up.
struct TableEnv {
    TLanguage_Pack lang{QStringLiteral(ZV_SOURCE_DIR "/install")};
    TRecordingUi ui;
    TEditRights rights;
    TVersionPair version;
    TTableContext ctx;

    TableEnv();
    void reset() { ui.reset(); }
};

} // namespace Fuzz
