/*
 * Wraps the table context's language pack and user interface so each call still works when either
 * is unset. Also adds small file helpers: a path lookup that ignores letter case, numbers of list
 * entries, and a single error naming the file lines a reader changed.
 */
#include "ParamText.h"

#include "CellText.h"
#include "Checks.h"
#include "CoreTexts.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "TLanguage_Pack.h"
#include "TextFill.h"
#include "TextKeys.h"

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
    // Accepted exactly when CellText gives no refusal reason, which then serves as the message;
    // the third field stays empty.
    return ValidateResult{why.isEmpty(), why, QString()};
}

QString readPath(const QString& path) {
    const QFileInfo fi(path);
    return FileNames::pathNoCase(fi.path(), fi.fileName());
}

bool entryNumber(const QString& text, int count, int* n) {
    const QString t = text.trimmed();
    // At most six digits keeps toInt in range before the bounds check, and a sign makes the text
    // fail.
    if (!Checks::isDigitsOnly(t) || t.size() > 6) return false;
    *n = t.toInt();
    // *n is written even when out of range; e.g. "0" sets 0 and returns false.
    return *n >= 1 && *n <= count;
}

void tellLines(const TTableContext& ctx, const QString& path, const QString& what, const QList<int>& lines) {
    // No lines means no message, and without a user interface the report is dropped.
    if (lines.isEmpty() || !ctx.ui) return;
    QStringList numbers;
    for (int n : lines)
        numbers << QString::number(n);
    ctx.ui->error(
        TextFill::fill(CoreTexts::text(Txt::FileLine), QFileInfo(path).fileName(), numbers.join(QLatin1Char(','))) +
        QStringLiteral(": ") + what);
}

} // namespace ParamText
