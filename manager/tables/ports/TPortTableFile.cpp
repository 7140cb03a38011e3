// TPortTable: the port file. A row becomes a record and back (passwords through the password
// store), and TP.csv is read into the grid and written from it through the port file's codes.
#include "TPortTable.h"

#include "CellTextHash.h"
#include "CoreTexts.h"
#include "CsvFile.h"
#include "FileNames.h"
#include "IUserInterface.h"
#include "PasswordCodec.h"
#include "TextFile.h"
#include "TextFill.h"
#include "TextKeys.h"

#include <QFileInfo>

namespace {
const QString kMasked = TPortPasswordStore::masked();
constexpr int kMaxListedPorts = 30;

struct PasswordField {
    int id;
    QString TTP_Port_Type::*stored;
    QString TTP_Port_Type::*shown;
    TPortPasswordStore::Kind kind;
};
const PasswordField kPasswords[] = {
    {TPField::pwd, &TTP_Port_Type::pwd, &TTP_Port_Type::pwd_UI, TPortPasswordStore::Pwd},
    {TPField::VOIPPWD, &TTP_Port_Type::VOIPPWD, &TTP_Port_Type::VOIPPWD_UI, TPortPasswordStore::VoipPwd},
    {TPField::AgentSipPWD, &TTP_Port_Type::AgentSipPWD, &TTP_Port_Type::AgentSipPWD_UI,
     TPortPasswordStore::AgentSipPwd},
};

// What loading the port file skipped or emptied, told to the user once the table is filled; each
// is data of the file the table does not hold, so each is an error.
struct PortLoadReport {
    QStringList outOfTable; // "line n: port"
    QStringList badCodes;   // "port n: fields"
    QStringList twice;      // "line n: port (earlier line m)"
    QStringList noPort;     // line numbers of lines without a port number
    int badPorts = 0;

    void addBadCodes(const TPortVocabulary& vocab, int port, const QVector<int>& bad) {
        if (bad.isEmpty()) return;
        ++badPorts;
        if (badCodes.size() >= kMaxListedPorts) return;
        QStringList names;
        for (int id : bad)
            names << vocab.TPFieldNames.value(id);
        badCodes
            << QStringLiteral("%1 %2: %3").arg(vocab.s(Txt::Port)).arg(port).arg(names.join(QLatin1String(", ")));
    }

    static void tell(IUserInterface& ui, const QString& what, const QStringList& items) {
        if (items.isEmpty()) return;
        QString msg = what + QLatin1Char('\n') + items.mid(0, kMaxListedPorts).join(QLatin1Char('\n'));
        if (items.size() > kMaxListedPorts) msg += QStringLiteral("\n... (%1)").arg(items.size());
        ui.error(msg);
    }

    void warn(IUserInterface& ui, const TPortVocabulary& vocab, const CsvFile& file, int portCount) const {
        if (badPorts > 0) {
            QString msg = vocab.s(Txt::CodesOfTheseFields) + QLatin1Char('\n') + badCodes.join(QLatin1Char('\n'));
            if (badPorts > badCodes.size()) msg += QStringLiteral("\n... (%1)").arg(badPorts);
            ui.error(msg);
        }
        // A line with an open quote is held as written: only a warning.
        if (!file.unclosedQuoteLines().isEmpty()) ui.warning(file.unclosedQuoteMessage());
        if (!noPort.isEmpty())
            ui.error(TextFill::fill(CoreTexts::text(Txt::FileLine), QFileInfo(file.path()).fileName(), noPort.join(QLatin1Char(','))) +
                     QStringLiteral(": ") + vocab.s(Txt::LineWithoutPortNumberWasSkipped));
        tell(ui, TextFill::fill(vocab.s(Txt::DataLinesWithPort), portCount), outOfTable);
        tell(ui, vocab.s(Txt::LinesForPortEarlier), twice);
    }
};
} // namespace

QVector<int> TPortTable::TP_CSV2VarRecord(TTP_Port_Type& vRecord, const QStringList& vFileRow) const {
    return m_codec.decode(vFileRow, SourceTPFieldTbl, vRecord);
}

void TPortTable::TP_varRecord2Grid(const TTP_Port_Type& r, int vRow) {
    if (vRow < 1 || vRow > kPortCount) return;
    m_grid.beginUpdate();
    for (int c = 1; c < kColCount; ++c) {
        const int id = fieldOfCol(c);
        if (const QString* v = r.shownByID(id)) setCellTracked(c, vRow, *v);
    }
    auto blankShown = [&](int id, int key, bool unlessReadOnly) {
        const int c = sysCol(id);
        if (c < 0 || !m_grid.cell(c, vRow).isEmpty()) return;
        if (unlessReadOnly && m_grid.isReadOnly(c, vRow)) return;
        m_grid.setCell(c, vRow, m_vocab.s(key));
    };
    blankShown(TPField::RecordFlag, Txt::Off467, false);
    blankShown(TPField::SMSNotice_Flag, Txt::Off448, false);
    blankShown(TPField::PINCode_Flag, Txt::Off448, true);
    blankShown(TPField::DirectOutTrunk, Txt::TextNo445, true);
    // The version the row was last changed in, as its record has it (a file's line; none for a
    // default or copied record, which the edit then stamps).
    m_grid.setCell(sysCol(TPField::VersionID), vRow, r.VersionID);
    m_grid.endUpdate();
}

void TPortTable::TP_GridRow2vRecord_ForCopy(int vRow, TTP_Port_Type& r) const {
    r = TTP_Port_Type();
    r.portID = m_grid.cell(0, vRow);
    for (int id = 0; id < TPField::Count; ++id) {
        const int c = sysCol(id);
        if (id == TPField::portID || c < 0) continue;
        if (QString* v = r.shownByID(id)) *v = m_grid.cell(c, vRow);
    }
    r.SubType.clear(); // a copy never carries the terminal sub-type
    const int port = TPortFileCodec::number(r.portID);
    for (const PasswordField& p : kPasswords)
        r.*p.stored = m_pwdStore.get(port, p.kind);
    auto blank = [](QString& v, const QString& def) {
        if (v.trimmed().isEmpty()) v = def;
    };
    blank(r.inGain, QStringLiteral("0"));
    blank(r.outGain, QStringLiteral("0"));
    blank(r.TerminalFlag, m_vocab.s(Txt::AnalogPhone480));
    blank(r.RecordFlag, m_vocab.s(Txt::Off481));
    blank(r.SMSNotice_Flag, m_vocab.s(Txt::Off526));
    blank(r.PINCode_Flag, m_vocab.s(Txt::Off526));
    blank(r.DirectOutTrunk, m_vocab.s(Txt::TextNo445));
}

void TPortTable::TP_GridRow2vRecord(int vRow, TTP_Port_Type& r) const {
    TP_GridRow2vRecord_ForCopy(vRow, r);
    r.SubType = m_grid.cell(sysCol(TPField::SubType), vRow);
    for (const PasswordField& p : kPasswords) {
        const QString& shown = r.*p.shown;
        if (shown.isEmpty())
            r.*p.stored = QString();
        else if (shown != kMasked)
            r.*p.stored = PasswordCodec::EncryptStr(shown);
    }
}

void TPortTable::TP_vRecord2CSVRow(const TTP_Port_Type& vRecord, QString& vLine) {
    vLine = TPortFileCodec::joinFields(vRecord);
}

void TPortTable::TP_Head2CSVRow(QString& vLine) const {
    vLine = m_codec.headerLine();
}

void TPortTable::showConversionError(const QString& text) {
    if (m_ctx.ui) m_ctx.ui->error(text);
}

bool TPortTable::TP_LoadCsv(const QString& vFilename) {
    const QFileInfo fi(vFilename);
    const QString found = FileNames::findNoCase(fi.path(), fi.fileName());
    CsvFile file;
    if (found.isEmpty() || !file.read(found, TextFile::libraryCodePage())) {
        if (m_ctx.ui) m_ctx.ui->error(m_vocab.fmt(Txt::CannotReadFile, {vFilename}));
        return false;
    }
    const QList<QStringList>& rows = file.rows();
    m_grid.clearFilter();
    m_filterIndex = 0;
    QStringList header = rows.isEmpty() ? QStringList() : rows.first();
    for (QString& h : header)
        h = h.right(3);
    int badCol = -1;
    if (!initSourceTPFieldTbl(header, nullptr, &badCol)) {
        // Messages name the place in the file and show the text found there (in hex when it is
        // not text in the library's code page).
        showConversionError(file.fieldMessage(1, badCol, m_vocab.s(Txt::ColumnTitleDoesNot)));
        return false;
    }

    m_grid.beginUpdate();
    m_grid.clearRows(1);
    m_numbers.clear();
    for (int row = 1; row <= kPortCount; ++row)
        m_grid.setCell(0, row, QString::number(row));

    PortLoadReport report;
    QHash<int, int> lineOfPort; // port -> the file line that gave it
    // Most fields of the 3072 lines are a few short texts ("0", "1", a group): one copy of each.
    TCellTextSet texts;
    bool ok = true;
    for (int line = 1; line < rows.size(); ++line) {
        TTP_Port_Type rec;
        const QVector<int> bad = TP_CSV2VarRecord(rec, rows[line]);
        if (rec.portID.isEmpty()) {
            report.noPort << QString::number(line + 1);
            continue;
        }
        bool isInt = false;
        const int port = rec.portID.trimmed().toInt(&isInt);
        if (!isInt) {
            const int col = SourceTPFieldTbl.value(TPField::portID, -1);
            showConversionError(file.fieldMessage(line + 1, col, m_vocab.s(Txt::PortNumberIsNotWholeNumber)));
            ok = false;
            break;
        }
        if (port < 1 || port > kPortCount) {
            report.outOfTable << QStringLiteral("%1: %2").arg(line + 1).arg(rec.portID);
            continue;
        }
        // A second line for a port replaces the first: what the first held is lost.
        if (const int earlier = lineOfPort.value(port); earlier > 0)
            report.twice << QStringLiteral("%1: %2 (%3)").arg(line + 1).arg(port).arg(earlier);
        lineOfPort.insert(port, line + 1);
        for (const PasswordField& p : kPasswords)
            m_pwdStore.set(port, p.kind, rec.*p.stored);
        for (int id = 0; id < TPField::Count; ++id)
            if (QString* field = rec.byID(id); field && !field->isEmpty() && field->size() <= 8)
                *field = *texts.insert(*field).first;
        TP_varRecord2Grid(rec, port);
        TP_Refresh_userTypeChange(port, m_grid.cell(1, port));
        report.addBadCodes(m_vocab, port, bad);
    }
    for (int row = 1; row <= kPortCount; ++row)
        TP_Refresh_userTypeChange(row, m_grid.cell(1, row));
    m_grid.endUpdate();

    if (m_ctx.ui) report.warn(*m_ctx.ui, m_vocab, file, kPortCount);
    return ok;
}

const QStringList& TPortTable::TPExport_ButtonClick() {
    TPCSV_Memo.clear();
    QString line;
    TP_Head2CSVRow(line);
    TPCSV_Memo << line;
    for (int row = 1; row <= kPortCount; ++row) {
        if (m_grid.cell(0, row).isEmpty() || m_grid.cell(1, row).isEmpty()) continue;
        TTP_Port_Type rec;
        TP_GridRow2vRecord(row, rec);
        if (typeNeedsNumber(m_vocab.typeCode(rec.portType)) && rec.telNos.isEmpty()) continue;
        TP_vRecord2CSVRow(m_codec.encode(rec), line);
        TPCSV_Memo << line;
    }
    return TPCSV_Memo;
}

bool TPortTable::TP_Save2Csv(const QString& vFilename) {
    QString error;
    if (!TextFile::writeLines(FileNames::writePath(vFilename), TPExport_ButtonClick(),
                              TextFile::libraryCodePage(), &error)) {
        if (m_ctx.ui) m_ctx.ui->error(error.isEmpty() ? vFilename : error);
        return false;
    }
    return true;
}

bool TPortTable::tefxButton3Click() {
    if (!m_ctx.ui) return false;
    const QString file =
        m_ctx.ui->openFileDialog(QString(), QStringLiteral("CSV(*.csv)|*.csv"), m_ctx.programDir);
    return !file.isEmpty() && TP_LoadCsv(file);
}

bool TPortTable::tefxButton4Click() {
    if (!m_ctx.ui) return false;
    const QString file = m_ctx.ui->saveFileDialog(QString(), QStringLiteral("CSV(*.csv)|*.csv"),
                                                  QStringLiteral("csv"), m_ctx.programDir);
    return !file.isEmpty() && TP_Save2Csv(file);
}
