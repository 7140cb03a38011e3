// The port table's part of the workspace.
#include "TWorkspace.h"

#ifdef ZV_HAVE_PORTS
#include "TPortTable.h"

// Creates the port table and joins it to the language switch and the library check. It also
// publishes its telephone numbers in two forms: as port/number pairs for the abbreviated-dialling
// clash test, and as located numbers for the comparison across tables.
void TWorkspace::createPortTables() {
    m_ports = std::make_shared<TPortTable>(m_context);
    m_languageHooks.push_back([this] { m_ports->applyLanguage(); });
    m_validators.push_back([this](QList<TLibraryProblem>& out) {
        for (const TPortProblem& p : m_ports->validateAll())
            out.append({QStringLiteral("TP.csv"), p.row, p.col, p.message});
    });
    m_portNumbers = [this] {
        QList<std::pair<QString, QString>> numbers;
        const TStringGrid& g = m_ports->grid();
        // System field 2 is the telephone-number column; a negative result means the grid lacks
        // it, and then no numbers are offered.
        const int col = m_ports->sysCol(2); // telNos
        if (col < 0) return numbers;
        // Row 0 holds the headings, so the scan starts at row 1 and skips rows with an empty
        // number; a row with port "P1" and number "2001" gives the pair (P1, 2001).
        for (int row = 1; row < g.rowCount(); ++row)
            if (!g.cell(col, row).isEmpty()) numbers.append({g.cell(0, row), g.cell(col, row)});
        return numbers;
    };
    m_numberSources.push_back(
        {NumberKind::Port, [this] {
             QList<Number> out;
             const TStringGrid& g = m_ports->grid();
             const int col = m_ports->sysCol(2);
             if (col < 0) return out;
             // This list also skips rows whose column 1 is empty. Each entry carries the file, row
             // and column, so a clash can point at the cell.
             for (int row = 1; row < g.rowCount(); ++row)
                 if (!g.cell(col, row).isEmpty() && !g.cell(1, row).isEmpty())
                     out.append({QStringLiteral("TP.csv"), row, col, g.cell(col, row), g.cell(0, row)});
             return out;
         }});
}

void TWorkspace::initPortTables() {
    // Start-up empties the port grid.
    m_ports->TPinit_ButtonClick();
}

void TWorkspace::bindPortFiles() {
    // TP.csv gets no init step, only a load and a save.
    TLibraryFile& tp = libraryFile(QStringLiteral("TP.csv"));
    tp.load = [this](const QString& path) { return m_ports->TP_LoadCsv(path); };
    tp.save = [this](const QString& path) { return m_ports->TP_Save2Csv(path); };
    // After an open or a save, the port grid's cursor returns to the top-left cell.
    m_fileSet.refreshPos.push_back([this] { m_ports->grid().setCursor(0, 0); });
}

#else

// Without the port table, all three steps are empty.
void TWorkspace::createPortTables() {}
void TWorkspace::initPortTables() {}
void TWorkspace::bindPortFiles() {}

#endif
