#pragma once
// A program folder of its own for each test (ini, Template and Data copied from the installed
// files), a recording user interface and a started workspace on it.
#include "MemorySecretStore.h"
#include "TManage_DataLib.h"
#include "TRecordingUi.h"
#include "TStringGrid.h"
#include "TWorkspace.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace LibTest {

void copyDir(const QString& from, const QString& to);
QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// The texts of one grid column over rows 1..last.
QStringList column(const TStringGrid& grid, int col);
// One edit as the window's grid delegate makes it: the rules are asked whether the cell may be
// edited, a picked list item is announced, the text is validated (and may be changed), then it is
// written into the cell and the rules hear of it. False when the edit did not happen.
bool editCell(TStringGrid& grid, int col, int row, QString text, int pickedIndex = -1);
// The same for a list cell: picks the item of the cell's own list at `item`.
bool pickItem(TStringGrid& grid, int col, int row, int item);

} // namespace LibTest

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Starts a workspace on the program folder (English strings unless asked otherwise).
    void startWorkspace(int langId = 1);

    QString program() const { return m_dir.path() + QStringLiteral("/program/"); }
    QString data(const QString& rel) const { return program() + QStringLiteral("Data/") + rel; }
    QString sample() const { return data(QStringLiteral("local_libA/")); }
    QString tmp(const QString& rel) const { return m_dir.path() + QStringLiteral("/") + rel; }
    // A copy of the sample library in a folder of its own (with a trailing "/").
    QString sampleCopy(const QString& name);

    TManage_DataLib& lib() { return ws->dataLib(); }
    // The library's files, from the registered tables (of the started workspace, or else of one
    // made for it on the program folder).
    const TLibraryCatalogue& catalogue();
    // The port grid's text of a field (by field ID) in a port row.
    QString portField(int port, int fieldID);
    void setPortField(int port, int fieldID, const QString& text);
    // Puts the SIP WAN and LAN addresses into one segment (a library that must not be saved).
    void putWanLanInOneSegment();

    QTemporaryDir m_dir;
    TRecordingUi ui;
    MemorySecretStore secrets; // never the desktop's own store; not running unless a test says so
    std::unique_ptr<TWorkspace> ws;

private:
    std::unique_ptr<TWorkspace> m_tablesOnly;
};
