#include "ParamText.h"

#include "CellText.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "TLanguage_Pack.h"

#include <QFileInfo>

namespace ParamText {

QString str(const TTableContext& ctx, int n) {
    return ctx.lang ? ctx.lang->str(n) : TLanguage_Pack::nullStr();
}

QString format(const TTableContext& ctx, int n, const QStringList& args) {
    return TLanguage_Pack::formatText(str(ctx, n), args);
}

bool fail(const TTableContext& ctx, const QString& text) {
    if (ctx.ui) ctx.ui->error(text);
    return false;
}

bool breaksCsvLine(const QString& text) {
    return !CellText::carries(text, CellText::Format::Plain);
}

ValidateResult carried(const QString& text) {
    const QString why = CellText::refusal(text, CellText::Format::Plain);
    return ValidateResult{why.isEmpty(), why, QString()};
}

QString readPath(const QString& path) {
    const QFileInfo fi(path);
    return FileNames::pathNoCase(fi.path(), fi.fileName());
}

} // namespace ParamText
