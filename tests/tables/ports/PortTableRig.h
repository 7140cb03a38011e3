#pragma once
// A port table as the workspace sets it up, with a recording user interface, a loaded language
// pack and helpers that drive the grid the way the view does.
#include "TLanguage_Pack.h"
#include "TPortTable.h"
#include "TRecordingUi.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <map>
#include <ostream>

// GoogleTest shows Qt strings as text.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(QLatin1String("\", \"")).toStdString() << '}';
}

struct PortTableRig {
    explicit PortTableRig(const QString& packFile = QStringLiteral("lang_Chinese.lan"))
        : pack(QString(), &ui) {
        pack.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/") + packFile);
        ctx.lang = &pack;
        ctx.ui = &ui;
        ctx.rights = &rights;
        ctx.version = &version;
        ctx.programDir = dir.path() + QLatin1Char('/');
        version.Version_Old = version.Version_New = 41;
        table = std::make_unique<TPortTable>(ctx);
        table->TPinit_ButtonClick();
        ui.reset();
    }

    QString s(int key) const { return pack.str(key); }
    int col(int fieldID) const { return table->sysCol(fieldID); }
    QString cell(int fieldID, int row) const { return table->grid().cell(col(fieldID), row); }
    bool readOnly(int fieldID, int row) const { return table->grid().isReadOnly(col(fieldID), row); }
    QString typeText(int code) const { return table->vocabulary().Type_ListBox.value(code); }

    // The view's end of an edit: validate, then write and notify.
    ValidateResult edit(int fieldID, int row, QString text) {
        IGridRules* r = table->rules();
        ValidateResult v = r->validate(col(fieldID), row, text);
        if (v.accept) {
            table->grid().setCell(col(fieldID), row, text);
            r->cellEdited(col(fieldID), row);
        }
        return v;
    }
    // The view's combo pick of a port type.
    void pickType(int row, int code) {
        const QString t = typeText(code);
        table->rules()->comboPicked(col(TPField::portType), row, code, t);
        edit(TPField::portType, row, t);
    }

    // A port file line from field IDs and values, in the written field order.
    static QString line(const std::map<int, QString>& fields) {
        QStringList out;
        for (int id : TPortFileCodec::kFileFieldIDs) {
            auto it = fields.find(id);
            out << (it == fields.end() ? QString() : it->second);
        }
        return out.join(QLatin1Char(','));
    }
    static QString header() {
        QStringList out;
        for (int id : TPortFileCodec::kFileFieldIDs)
            out << QStringLiteral("F_%1").arg(id, 3, 10, QLatin1Char('0'));
        return out.join(QLatin1Char(','));
    }
    QString writeFile(const QString& name, const QStringList& lines) {
        const QString path = dir.filePath(name);
        TextFile::writeLines(path, lines, TextFile::libraryCodePage());
        return path;
    }
    bool load(const QStringList& dataLines) {
        return table->TP_LoadCsv(writeFile("in.csv", QStringList{header()} + dataLines));
    }
    // The written line of a port, split into fields by ID; empty when the port is not written.
    std::map<int, QString> written(int port) {
        const QStringList lines = table->TPExport_ButtonClick();
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(QLatin1Char(','));
            if (f.value(0) == QString::number(port)) {
                std::map<int, QString> out;
                for (int k = 0; k < f.size() && k < TPortFileCodec::kFileFieldCount; ++k)
                    out[TPortFileCodec::kFileFieldIDs[k]] = f[k];
                return out;
            }
        }
        return {};
    }

    QTemporaryDir dir;
    TRecordingUi ui;
    TLanguage_Pack pack;
    TEditRights rights;
    TVersionPair version;
    TTableContext ctx;
    std::unique_ptr<TPortTable> table;
};
