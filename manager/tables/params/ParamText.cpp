#include "ParamText.h"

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
    for (QChar c : text)
        if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return true;
    return false;
}

QString readPath(const QString& path) {
    const QFileInfo fi(path);
    return FileNames::pathNoCase(fi.path(), fi.fileName());
}

} // namespace ParamText
