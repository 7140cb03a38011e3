// Reading and writing the port file TP.csv.
#include "CoreTexts.h"
#include "PasswordCodec.h"
#include "PortTableRig.h"
#include "TextKeys.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace TPField;

namespace {
// The folder of prepared CSV files, with a trailing slash so that file names can be appended.
const QString kFixtures = QStringLiteral(ZV_FIXTURE_DIR "/");

// A few ports of different types with most fields set.
QStringList samplePorts() {
    // Six ports of extension, trunk, radio and digital types; port 5 fills nearly every field,
    // including stored passwords and a raw port ID.
    return {
        PortTableRig::line({{portID, "5"},
                            {telNos, "8005"},
                            {userName, "alice"},
                            {portType, "ALU"},
                            {serviceCalss, "3"},
                            {maxConTime, "60"},
                            {pwd, "ZV1:stored5"},
                            {outOfService, "0"},
                            {callMode, "2"},
                            {hotTelNos, "8100"},
                            {busyDivertTelNos, "8200"},
                            {outDirect, "12"},
                            {insteadAnsGrp, "4"},
                            {insteadAnsPermit, "1"},
                            {trunkGrp, "2"},
                            {busyDivertFlag, "3"},
                            {noAnswerFlag, "2"},
                            {grpRingProtectFlag, "1"},
                            {inGain, "-1.5"},
                            {outGain, "2"},
                            {TerminalFlag, "1"},
                            {RecordFlag, "0"},
                            {VPN_Telnos_Long, "66005"},
                            {ForceInsert, "2"},
                            {ForceBreak, "3"},
                            {CallerID, "1"},
                            {SMSNotice_NUMs, "139"},
                            {SMSNotice_Flag, "1"},
                            {DirectOutTrunk, "1"},
                            {VOIPUsername, "5005"},
                            {VOIPPWD, "ZV1:voip5"},
                            {SIPType, "3"},
                            {PortIDRaw, "105"},
                            {SubType, "2"}}),
        PortTableRig::line({{portID, "9"},
                            {telNos, "9009"},
                            {portType, "LSTRUNK"},
                            {callMode, "4"},
                            {cashMode, "2"},
                            {trunkGrp, "7"},
                            {outDirect, "3"},
                            {outOfService, "2"},
                            {VPN_Telnos_Short, "61"},
                            {VPN_Telnos_Long, "69009"},
                            {PortIDRaw, "9"}}),
        PortTableRig::line({{portID, "30"}, {portType, "RADIOB"}, {callMode, "10"}, {trunkGrp, "0"}}),
        PortTableRig::line({{portID, "31"},
                            {telNos, "3131"},
                            {portType, "RADIOM"},
                            {serviceCalss, "3"},
                            {callMode, "2"},
                            {busyDivertFlag, "2"},
                            {PINCode_Flag, "1"}}),
        PortTableRig::line({{portID, "40"}, {portType, "PRID"}, {callMode, "1"}, {VPN_Telnos_Short, "500"}}),
        PortTableRig::line({{portID, "41"}, {portType, "SS1S"}, {callMode, "2"}}),
    };
}

// The texts of every data row, 1 to kPortCount, without the header row, for comparing whole
// tables.
QList<QStringList> gridRows(const TPortTable& t) {
    QList<QStringList> rows;
    for (int r = 1; r <= TPortTable::kPortCount; ++r)
        rows << t.grid().rowTexts(r);
    return rows;
}

// Drops the header line, so that files written in two languages can be compared on their data
// alone.
QStringList dataLines(const QStringList& lines) {
    return lines.mid(1);
}
} // namespace

TEST(PortFile, ColumnOrderExtraColumnsAndBareIdsReadTheSame) {
    PortTableRig ref;
    ASSERT_TRUE(ref.load(samplePorts()));
    // The grid loaded from the plain file is the reference.
    const QList<QStringList> expected = gridRows(*ref.table);

    // Columns reversed, an unknown field ID added, header cells holding nothing but the three digits.
    QList<QStringList> rows;
    rows << PortTableRig::header().split(',');
    for (const QString& l : samplePorts())
        rows << l.split(',');
    QStringList lines;
    // Each row is reversed, the header gains an unknown field 099 and the data rows a matching
    // note, and the header cells are cut down to their last three characters.
    for (int i = 0; i < rows.size(); ++i) {
        QStringList r = rows[i];
        std::reverse(r.begin(), r.end());
        r << (i == 0 ? QStringLiteral("Remark_099") : QStringLiteral("note"));
        // Only header cells are cut; right(3) keeps the field ID, such as 001 from a caption
        // ending in _001.
        if (i == 0)
            for (QString& h : r)
                h = h.right(3);
        lines << r.join(',');
    }
    PortTableRig other;
    ASSERT_TRUE(other.table->TP_LoadCsv(other.writeFile("shuffled.csv", lines)));
    // Fields are bound by the three-digit ID in the header, so the grid is the same and the
    // unknown column raises no message.
    EXPECT_EQ(gridRows(*other.table), expected);
    EXPECT_TRUE(other.ui.messages.isEmpty());
}

TEST(PortFile, ADataLineLongerThanTheHeaderDoesNotRefuseTheFile) {
    PortTableRig rig;
    // The first data line has two extra empty fields past the width of the header.
    ASSERT_TRUE(rig.load({PortTableRig::line({{portID, "3"}, {telNos, "8003"}, {portType, "ALU"}}) + ",,",
                          PortTableRig::line({{portID, "4"}, {telNos, "8004"}, {portType, "ALU"}})}));
    EXPECT_EQ(rig.cell(telNos, 3), "8003");
    EXPECT_EQ(rig.cell(telNos, 4), "8004");
    EXPECT_TRUE(rig.ui.messages.isEmpty());
}

TEST(PortFile, SampleLibraryReadsCleanAndWritesBackLineForLine) {
    PortTableRig rig;
    const QString path = QStringLiteral(ZV_SOURCE_DIR "/install/Data/local_libA/TP.csv");
    // The sample library shipped with the program loads with no message and no validation problem.
    ASSERT_TRUE(rig.table->TP_LoadCsv(path));
    EXPECT_TRUE(rig.ui.messages.isEmpty());
    EXPECT_TRUE(rig.table->validateAll().isEmpty());
    QStringList original;
    ASSERT_TRUE(TextFile::readLines(path, TextFile::libraryCodePage(), original));
    // Trailing empty lines are dropped before comparing with the export.
    while (!original.isEmpty() && original.last().isEmpty())
        original.removeLast();
    EXPECT_EQ(rig.table->TPExport_ButtonClick(), original);
}

TEST(PortFile, DecodesCodesIntoDisplayTexts) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    const auto& v = rig.table->vocabulary();
    // The type code ALU is shown as language text 131.
    EXPECT_EQ(rig.cell(portType, 5), rig.s(131));
    EXPECT_EQ(rig.cell(pwd, 5), "******");
    EXPECT_EQ(rig.cell(VOIPPWD, 5), "******");
    EXPECT_EQ(rig.cell(callMode, 5), v.TP_Callmode_ListBox[2]);
    EXPECT_EQ(rig.cell(trunkGrp, 5), "3"); // stored from 0, shown from 1
    EXPECT_EQ(rig.cell(busyDivertFlag, 5), rig.s(913));
    EXPECT_EQ(rig.cell(TerminalFlag, 5), rig.s(523));
    EXPECT_EQ(rig.cell(ForceBreak, 5), v.TP_ForceBreak_ListBox[3]);
    EXPECT_EQ(rig.cell(SubType, 5), v.ListBox_SubType[2]);
    // The sample has no VersionID, so the cell stays empty.
    EXPECT_EQ(rig.cell(VersionID, 5), "");
    // The call-mode column is decoded with a list chosen by port type: trunk direction for
    // LSTRUNK, send mode for RADIOB, DSL type for PRID and clock mode for SS1S.
    EXPECT_EQ(rig.cell(callMode, 9), v.TP_TrunkDirect_ListBox[4]);
    EXPECT_EQ(rig.cell(outOfService, 9), rig.s(865));
    // For RADIOB, code 10 is shown as item 8 of the send-mode list, not as item 10.
    EXPECT_EQ(rig.cell(callMode, 30), v.ListBox_TP_RADIOB_SendMode[8]);
    EXPECT_EQ(rig.cell(serviceCalss, 31), v.ListBox_TP_RADIOM_ServiceType[3]);
    EXPECT_EQ(rig.cell(busyDivertFlag, 31), rig.s(834));
    EXPECT_EQ(rig.cell(PINCode_Flag, 31), rig.s(525));
    EXPECT_EQ(rig.cell(callMode, 40), v.TP_DSLTYPE_ListBox[1]);
    EXPECT_EQ(rig.cell(VPN_Telnos_Short, 40), "500");
    EXPECT_EQ(rig.cell(callMode, 41), v.ListBox_SS1S_ClockMode[2]);
    // The stored password is kept apart from the masked cell.
    EXPECT_EQ(rig.table->passwordStore().get(5, TPortPasswordStore::Pwd), "ZV1:stored5");
}

TEST(PortFile, MissingColumnsTakeTheirDefaults) {
    PortTableRig rig;
    // The header names only fields 001, 004 and 002, in a new order; every other column is
    // missing.
    const QString path = rig.writeFile("old.csv", {"a_001,b_004,c_002", "3,ALU,8003", "4,LSTRUNK,9004"});
    ASSERT_TRUE(rig.table->TP_LoadCsv(path));
    // Missing columns take defaults by port type: text 462 for the ring-protect flag of an
    // extension, and text 457 for the billing of a trunk.
    EXPECT_EQ(rig.cell(grpRingProtectFlag, 3), rig.s(462));
    EXPECT_EQ(rig.cell(cashMode, 4), rig.s(457));
    EXPECT_EQ(rig.cell(trunkGrp, 3), "");
    EXPECT_EQ(rig.cell(auxDev, 4), "");
    EXPECT_EQ(rig.cell(inGain, 3), "");
    EXPECT_EQ(rig.cell(RecordFlag, 3), rig.s(467)); // a blank switch is shown as off
    EXPECT_TRUE(rig.ui.messages.isEmpty());
}

TEST(PortFile, WrittenCodes) {
    struct Case {
        const char* what;
        std::map<int, QString> in;
        int field;
        QString expected;
    };
    // The cases cover defaults for blanks (hunt group 0, service class 1, gain 0), fields forced
    // on writing (occupation count 0, extension billing 0), RADIOB send-mode codes, and values
    // kept as read (trunk billing, sub-type, VersionID, stored password).
    const Case cases[] = {
        {"empty hunt group is written as 0",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {trunkGrp, ""}},
         trunkGrp,
         "0"},
        {"hunt group shown 5 is written 4",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {trunkGrp, "4"}},
         trunkGrp,
         "4"},
        {"occupation count is always 0",
         {{portID, "3"}, {telNos, "1"}, {portType, "AMU"}, {oocupyTimeCount, "7"}},
         oocupyTimeCount,
         "0"},
        {"RADIOB send mode 8 keeps code 10",
         {{portID, "3"}, {portType, "RADIOB"}, {callMode, "10"}},
         callMode,
         "10"},
        {"RADIOB send mode 7 keeps code 8",
         {{portID, "3"}, {portType, "RADIOB"}, {callMode, "8"}},
         callMode,
         "8"},
        {"RADIOM empty service class is written 1", {{portID, "3"}, {portType, "RADIOM"}}, serviceCalss, "1"},
        {"RADIOM service type keeps its index",
         {{portID, "3"}, {portType, "RADIOM"}, {serviceCalss, "4"}},
         serviceCalss,
         "4"},
        {"blank service class is written 1",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}},
         serviceCalss,
         "1"},
        {"trunk billing survives",
         {{portID, "3"}, {telNos, "1"}, {portType, "SIPT"}, {cashMode, "2"}},
         cashMode,
         "2"},
        {"extension billing is written 0",
         {{portID, "3"}, {telNos, "1"}, {portType, "DTEL_1"}, {cashMode, "2"}},
         cashMode,
         "0"},
        {"DTEL_1 subordinate flag survives",
         {{portID, "3"}, {telNos, "1"}, {portType, "DTEL_1"}, {auxDev, "1"}},
         auxDev,
         "1"},
        {"blank gain is written 0",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {inGain, " "}},
         inGain,
         "0"},
        {"sub-type index survives",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {SubType, "6"}},
         SubType,
         "6"},
        {"version a row was changed in survives a save",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {VersionID, "77"}},
         VersionID,
         "77"},
        {"stored password is written unchanged",
         {{portID, "3"}, {telNos, "1"}, {portType, "ALU"}, {pwd, "ZV1:keep"}},
         pwd,
         "ZV1:keep"},
    };
    for (const Case& c : cases) {
        PortTableRig rig;
        ASSERT_TRUE(rig.load({PortTableRig::line(c.in)})) << c.what;
        // written gives the fields row 3 would be saved with, and it is empty when the row would
        // be left out.
        auto out = rig.written(3);
        ASSERT_FALSE(out.empty()) << c.what;
        EXPECT_EQ(out[c.field], c.expected) << c.what;
        EXPECT_EQ(out[portType], c.in.at(portType)) << c.what;
    }
}

TEST(PortFile, RowsLeftOutOfTheFile) {
    PortTableRig rig;
    // ALU and SIPU rows without a number are left out of the file, while an AMU row without one is
    // still written.
    ASSERT_TRUE(rig.load({PortTableRig::line({{portID, "3"}, {portType, "ALU"}}),
                          PortTableRig::line({{portID, "4"}, {portType, "SIPU"}}),
                          PortTableRig::line({{portID, "5"}, {portType, "AMU"}}),
                          PortTableRig::line({{portID, "6"}, {telNos, "8006"}, {portType, "ALU"}})}));
    EXPECT_TRUE(rig.written(3).empty()) << "an analog extension without a number";
    EXPECT_TRUE(rig.written(4).empty()) << "a SIP user without a number";
    EXPECT_FALSE(rig.written(5).empty()) << "other types need no number";
    EXPECT_FALSE(rig.written(6).empty());

    // A row showing the undefined type is written with an empty type, read back without a type,
    // and then left out.
    rig.table->grid().setCell(rig.col(portType), 7, rig.typeText(0));
    rig.table->grid().setCell(rig.col(telNos), 7, "8007");
    auto undefinedRow = rig.written(7);
    ASSERT_FALSE(undefinedRow.empty());
    EXPECT_EQ(undefinedRow[portType], "");
    // Saving and reloading: the line with the empty type loads with no type, and the row is then
    // left out.
    ASSERT_TRUE(rig.table->TP_Save2Csv(rig.dir.filePath("TP.csv")));
    ASSERT_TRUE(rig.table->TP_LoadCsv(rig.dir.filePath("TP.csv")));
    EXPECT_EQ(rig.cell(portType, 7), "");
    EXPECT_TRUE(rig.written(7).empty());
}

TEST(PortFile, PasswordsKeepClearOrEncrypt) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load({PortTableRig::line({{portID, "3"},
                                              {telNos, "8003"},
                                              {portType, "ALU"},
                                              {pwd, "ZV1:old"},
                                              {VOIPPWD, "ZV1:voip"},
                                              {AgentSipPWD, "ZV1:agent"}})}));
    rig.table->grid().setCell(rig.col(VOIPPWD), 3, "");         // cleared
    rig.table->grid().setCell(rig.col(AgentSipPWD), 3, "4321"); // typed anew
    auto out = rig.written(3);
    // An untouched password writes its stored value, and a cleared one writes empty; a newly typed
    // one is encrypted with the prefix of the stored values and decrypts back to the typed text.
    EXPECT_EQ(out[pwd], "ZV1:old");
    EXPECT_EQ(out[VOIPPWD], "");
    ASSERT_TRUE(out[AgentSipPWD].startsWith("ZV1:"));
    // value_or gives "?" when decryption fails, so a failure cannot match the expected text.
    EXPECT_EQ(PasswordCodec::DecryptStr(out[AgentSipPWD]).value_or("?"), "4321");
    // Writing does not change what is stored.
    EXPECT_EQ(rig.table->passwordStore().get(3, TPortPasswordStore::VoipPwd), "ZV1:voip");
}

TEST(PortFile, HeaderLineEncodingAndLineEnds) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    const QString path = rig.dir.filePath("TP.csv");
    ASSERT_TRUE(rig.table->TP_Save2Csv(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // TPCSV_Memo holds the lines of the last save, header first.
    const QStringList head = rig.table->TPCSV_Memo.first().split(',');
    // There are 42 columns while the last field ID is 051, so the IDs are not contiguous.
    ASSERT_EQ(head.size(), 42);
    EXPECT_EQ(head[0], rig.s(301) + "_001");
    EXPECT_EQ(head[3], rig.s(302) + "_004");
    EXPECT_EQ(head[41], rig.s(995) + "_051");
    QByteArray gbk;
    // The header and CR LF are encoded in GBK for comparison with the first bytes of the file.
    ASSERT_TRUE(TextFile::encode(rig.table->TPCSV_Memo.first() + "\r\n", "GBK", gbk));
    EXPECT_TRUE(bytes.startsWith(gbk)) << "header in the library code page, CR LF";
    // One CR LF for each saved line, the last one included.
    EXPECT_EQ(bytes.count("\r\n"), rig.table->TPCSV_Memo.size());
    EXPECT_FALSE(bytes.contains('"'));
}

TEST(PortFile, FileWrittenInOneLanguageReadsInAnother) {
    PortTableRig chinese;
    ASSERT_TRUE(chinese.load(samplePorts()));
    const QString path = chinese.dir.filePath("TP.csv");
    ASSERT_TRUE(chinese.table->TP_Save2Csv(path));
    const QStringList written = chinese.table->TPCSV_Memo;

    // A second rig, loaded with the English language pack.
    PortTableRig english(QStringLiteral("lang_English.lan"));
    ASSERT_TRUE(english.table->TP_LoadCsv(path));
    EXPECT_EQ(english.cell(portType, 9), english.s(134));
    const QStringList rewritten = english.table->TPExport_ButtonClick();
    // The data lines are the same in both languages; only the header captions differ.
    EXPECT_EQ(dataLines(rewritten), dataLines(written));
    EXPECT_EQ(rewritten.first().section(',', 0, 0), english.s(301) + "_001");
    EXPECT_NE(rewritten.first(), written.first());
}

TEST(PortFile, LanguageSwitchRenamesHeadersButNotTheBinding) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    rig.pack.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_English.lan"));
    // Applying the new language relabels the header and the filter, but column 4 still holds the
    // number field.
    rig.table->applyLanguage();
    EXPECT_EQ(rig.table->grid().cell(rig.col(telNos), 0), rig.pack.str(141));
    EXPECT_EQ(rig.col(telNos), 4);
    const QStringList lines = rig.table->TPExport_ButtonClick();
    // The export header uses the new caption 303 with the same field ID 002.
    EXPECT_EQ(lines.first().section(',', 1, 1), rig.pack.str(303) + "_002");
    EXPECT_EQ(rig.table->portTypeFilterItems().first(), rig.pack.str(401));
}

TEST(PortFile, UnreadableFileKeepsTheTable) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    const QString missing = rig.dir.filePath("nothere.csv");
    // A missing file fails with message 436 naming the path, and the loaded rows stay.
    EXPECT_FALSE(rig.table->TP_LoadCsv(missing));
    ASSERT_EQ(rig.ui.messages.size(), 1);
    EXPECT_EQ(rig.ui.messages[0].text, rig.pack.format(436, {missing}));
    EXPECT_EQ(rig.cell(telNos, 5), "8005");
}

TEST(PortFile, FileNameMatchedWithoutCase) {
    PortTableRig rig;
    rig.writeFile("tp.csv", {PortTableRig::header(),
                             PortTableRig::line({{portID, "3"}, {telNos, "8003"}, {portType, "ALU"}})});
    // The file on disk is tp.csv, yet asking for TP.csv finds it.
    EXPECT_TRUE(rig.table->TP_LoadCsv(rig.dir.filePath("TP.csv")));
    EXPECT_EQ(rig.cell(telNos, 3), "8003");
}

TEST(PortFile, HeaderNotANumberStopsBeforeAnyRowChanges) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    // The header has a field whose last three characters are not digits, so the whole file is
    // refused before any row is touched.
    EXPECT_FALSE(rig.table->TP_LoadCsv(kFixtures + "tp_header_not_a_number.csv"));
    ASSERT_EQ(rig.ui.messages.size(), 1);
    EXPECT_TRUE(rig.ui.messages[0].text.contains("ame")); // the last three characters of "UserName"
    EXPECT_EQ(rig.cell(telNos, 5), "8005");
    EXPECT_EQ(rig.cell(telNos, 3), "");
}

// A file of random bytes is reported where it goes wrong: the file, line and column, and the bytes
// found there (they are no text in the library's code page).
TEST(PortFile, RandomBytesAreReportedByFileLineColumnAndBytes) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    EXPECT_FALSE(rig.table->TP_LoadCsv(kFixtures + "tp_random_bytes.csv"));
    ASSERT_EQ(rig.ui.messages.size(), 1);
    const QString& text = rig.ui.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("tp_random_bytes.csv 第 1 行 第 1 列: ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("D4 9B BB 94 59 8E 38 0D 7F"))) << text.toStdString();
    // The bytes are shown as hex instead of being decoded, so no replacement character appears.
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter)) << text.toStdString();
    EXPECT_EQ(rig.cell(telNos, 5), "8005"); // nothing read before is lost
}

TEST(PortFile, PortNumberNotANumberStopsAtThatLine) {
    PortTableRig rig;
    EXPECT_FALSE(rig.table->TP_LoadCsv(kFixtures + "tp_port_not_a_number.csv"));
    ASSERT_EQ(rig.ui.messages.size(), 1);
    EXPECT_EQ(rig.ui.messages[0].text,
              QStringLiteral("tp_port_not_a_number.csv 第 3 行 第 1 列: 端口号 'x4' 不是整数"));
    EXPECT_EQ(rig.cell(telNos, 3), "8003");
    EXPECT_EQ(rig.cell(telNos, 5), "");
    // Rows the file did not reach are still consistent: locked and empty.
    EXPECT_TRUE(rig.readOnly(telNos, 5));
}

TEST(PortFile, PortNumberOutsideTheTableIsReportedNotPlaced) {
    PortTableRig rig;
    // Port numbers outside 1 to kPortCount are collected, not placed, and reported together; the
    // load still succeeds and keeps the lines in range, stored passwords included.
    EXPECT_TRUE(rig.table->TP_LoadCsv(kFixtures + "tp_port_outside_table.csv"));
    EXPECT_EQ(rig.cell(telNos, 3), "8003");
    EXPECT_EQ(rig.cell(telNos, 6), "8006");
    // No row anywhere holds the number of the port outside the table.
    for (int row = 1; row <= TPortTable::kPortCount; ++row)
        ASSERT_NE(rig.cell(telNos, row), "8999") << row;
    EXPECT_EQ(rig.table->passwordStore().get(3, TPortPasswordStore::Pwd), "ZV1:three");
    ASSERT_EQ(rig.ui.messages.size(), 1) << "one message for the whole file";
    const QString& text = rig.ui.messages[0].text;
    // Each reported entry is a file line followed by the port number read on it.
    EXPECT_TRUE(text.contains("3: 3073")) << text.toStdString(); // file line 3
    EXPECT_TRUE(text.contains("4: 0")) << text.toStdString();
}

TEST(PortFile, LineWithoutPortNumberIsSkippedWithMessage) {
    PortTableRig rig;
    // Loading still succeeds; the line with no port number is skipped and every other line is
    // read.
    EXPECT_TRUE(rig.table->TP_LoadCsv(kFixtures + "tp_port_number_empty.csv"));
    // The line is named; its data is not in the table, so it is an error.
    EXPECT_EQ(rig.ui.messageTexts(),
              QStringList{CoreTexts::text(Txt::FileLine).arg("tp_port_number_empty.csv", "3") + ": " +
                          rig.s(437)});
    EXPECT_EQ(rig.ui.messages.value(0).kind, IUserInterface::MsgKind::Error);
    EXPECT_EQ(rig.cell(telNos, 3), "8003");
    EXPECT_EQ(rig.cell(telNos, 5), "8005");
}

TEST(PortFile, CodeOutsideItsListEmptiesOnlyThatField) {
    PortTableRig rig;
    // A code outside its list blanks only its own cell; the later fields of the line are read as
    // usual.
    ASSERT_TRUE(rig.table->TP_LoadCsv(kFixtures + "tp_billing_code_out_of_range.csv"));
    // Port 12: billing code 7 is not a billing mode; every later field is still there.
    EXPECT_EQ(rig.cell(cashMode, 12), "");
    EXPECT_EQ(rig.cell(callMode, 12), rig.table->vocabulary().TP_TrunkDirect_ListBox[1]);
    EXPECT_EQ(rig.cell(VPN_Telnos_Long, 12), "6001");
    EXPECT_EQ(rig.cell(VOIPUsername, 12), "7001");
    EXPECT_EQ(rig.cell(SIPType, 12), "2");
    EXPECT_EQ(rig.cell(inGain, 12), "1");
    // Port 13: trunk direction 99.
    EXPECT_EQ(rig.cell(callMode, 13), "");
    EXPECT_EQ(rig.cell(cashMode, 13), rig.table->vocabulary().TP_CashMode_ListBox[1]);
    EXPECT_EQ(rig.cell(VOIPUsername, 13), "7001");
    EXPECT_EQ(rig.cell(userName, 14), "ext14");

    ASSERT_EQ(rig.ui.messages.size(), 1) << "one message for the whole file";
    const QString& text = rig.ui.messages[0].text;
    // Each bad cell is reported by port together with its column's text: 319 for billing and 311
    // for the call mode.
    EXPECT_TRUE(text.contains(" 12: " + rig.s(319))) << text.toStdString();
    EXPECT_TRUE(text.contains(" 13: " + rig.s(311))) << text.toStdString();
    EXPECT_FALSE(text.contains(" 14:"));

    // The next save keeps the later fields of both ports.
    auto out = rig.written(12);
    EXPECT_EQ(out[VOIPUsername], "7001");
    EXPECT_EQ(out[VPN_Telnos_Long], "6001");
    EXPECT_EQ(out[SIPType], "2");
}

TEST(PortFile, LoadReplacesEveryRowAndClearsTheTypeFilter) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(samplePorts()));
    // Filter item 2 hides the rows of other types.
    rig.table->portType_TeSComboBoxChange(2);
    ASSERT_TRUE(rig.table->grid().filterActive());
    // A second load resets the filter and its index to 0 and empties every row the new file leaves
    // out.
    ASSERT_TRUE(rig.load({PortTableRig::line({{portID, "8"}, {telNos, "8008"}, {portType, "ALU"}})}));
    EXPECT_FALSE(rig.table->grid().filterActive());
    EXPECT_EQ(rig.table->portTypeFilterIndex(), 0);
    EXPECT_EQ(rig.cell(telNos, 5), "");
    EXPECT_EQ(rig.cell(portType, 9), "");
    // Column 0 keeps the row number even in an emptied row.
    EXPECT_EQ(rig.table->grid().cell(0, 9), "9");
    EXPECT_EQ(rig.table->checkRepeat_TelNos("8005"), -1) << "the number index follows the load";
    EXPECT_EQ(rig.table->checkRepeat_TelNos("8008"), 8);
}

// The check of what the port file cannot hold looks each coded field up by its own text and the
// port's type; writing the whole line and reading it back must find the same cells. Every type,
// with every column holding an item of some list of the vocabulary or an awkward text, picked
// afresh for each row.
TEST(PortFile, EachCellComesBackAsItsWholeLineWould) {
    PortTableRig rig;
    TPortTable& t = *rig.table;
    const TPortVocabulary& v = t.vocabulary();
    // Candidate texts: awkward values, every item of every coded list, and the switch texts added
    // below.
    QStringList texts{" ", "0", "1", "2", "7", "10", "-1", " 3 ", "abc", "无", "*"};
    for (const QStringList* list : {&v.Type_ListBox, &v.ListBox_SubType, &v.TP_Callmode_ListBox,
                                    &v.TP_TrunkDirect_ListBox, &v.TP_DSLTYPE_ListBox, &v.TP_CashMode_ListBox,
                                    &v.TP_ForceInsert_ListBox, &v.TP_ForceBreak_ListBox,
                                    &v.ListBox_TP_RADIOB_SendMode, &v.ListBox_TP_RADIOM_SendMode,
                                    &v.ListBox_TP_RADIOM_ServiceType, &v.ListBox_SS1S_ClockMode})
        texts += *list;
    for (int key : {Txt::Yes440, Txt::TextNo441, Txt::Suspended, Txt::Allowed438, Txt::Denied456, Txt::Shown,
                    Txt::Hidden, Txt::Protected446, Txt::Unprotected461, Txt::Off448, Txt::TextOn449,
                    Txt::TextOn525, Txt::Off526, Txt::BusyTone910, Txt::DivertOnBusy, Txt::CarrierDetect,
                    Txt::NoDivert915, Txt::AnalogPhone519, Txt::AnalogPhone522, Txt::IPPhone524, Txt::Yes442,
                    Txt::Yes452, Txt::NoBilling457})
        texts << rig.s(key);
    // Empty texts are dropped, so empty cells come only from the one-in-three draw below.
    texts.removeAll(QString());

    TStringGrid& g = t.grid();
    const TPortFileCodec codec(v);
    // A fixed-seed linear congruential generator makes the same cells on every run; next(n) drops
    // the low 8 bits and returns a value from 0 to n - 1.
    quint32 seed = 12345;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(n));
    };
    for (int round = 0; round < 3; ++round) {
        std::set<std::pair<int, int>> expected;
        for (int row = 1; row <= 400; ++row) {
            // With n type items the type is 1 + (row + round) % (n - 1), never the undefined item
            // 0; row 1 in round 0 gets 2 once n is above 2.
            rig.pickType(row, 1 + (row + round) % (int(v.Type_ListBox.size()) - 1));
            // Each row gets its own number, so types that need a number are not left out and no
            // clash arises.
            g.setCell(rig.col(telNos), row, QString::number(7000 + row));
            // Columns 0 and 1, the number, the type and read-only cells are skipped; about a third
            // of the other cells are left empty and the rest take a random text.
            for (int c = 2; c < g.colCount(); ++c)
                if (c != rig.col(telNos) && c != rig.col(portType) && !g.isReadOnly(c, row))
                    g.setCell(c, row, next(3) == 0 ? QString() : texts.value(next(int(texts.size()))));
            // The whole line, written and read back.
            TTP_Port_Type rec, back;
            // The row is turned into a record and passed through the file codec, showing what one
            // save and load would keep.
            t.TP_GridRow2vRecord(row, rec);
            codec.roundTrip(rec, back);
            for (int c = 2; c < g.colCount(); ++c) {
                const int id = t.fieldOfCol(c);
                const QString& shown = g.cell(c, row);
                // Not expected to be flagged: unbound columns, VersionID, empty cells, read-only
                // cells and password cells.
                if (id < 0 || id == VersionID || shown.isEmpty() || g.isReadOnly(c, row) ||
                    t.AdvStringGrid1IsPasswordCell(c, row))
                    continue;
                const QString* kept = back.byID(id);
                // A cell that comes back with a different value is one the file cannot carry.
                if (kept && *kept != shown) expected.insert({row, c});
            }
        }
        std::set<std::pair<int, int>> found;
        // unsavedRows has to flag exactly those cells, no more and no fewer.
        for (const TGridProblem& p : t.unsavedRows())
            found.insert({p.row, p.col});
        EXPECT_EQ(found, expected) << "round " << round;
        EXPECT_GT(expected.size(), 400u) << "the rows hold cells the file cannot carry";
    }
}
