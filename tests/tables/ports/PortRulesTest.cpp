// The port grid's editing rules: type rules and defaults, editors, validation, version stamps,
// header labels and the type filter.
#include "PortTableRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace TPField;

namespace {
// Collects field IDs, not column numbers, of the cells in columns 2 onward that are not read-only
// in the row, so the result compares with the expected sets whatever the column order. Column 1 is
// checked on its own in the test.
std::set<int> editableFields(const PortTableRig& rig, int row) {
    std::set<int> out;
    for (int c = 2; c < TPortTable::kColCount; ++c)
        if (!rig.table->grid().isReadOnly(c, row)) out.insert(rig.table->fieldOfCol(c));
    return out;
}

// The expected set for a type that locks only a few fields is every field bound to column 2 onward
// by kColumnFieldIDs, minus the removed ones. The set is taken by value, so adding VersionID
// leaves the caller's set alone.
std::set<int> allFieldsBut(std::set<int> removed) {
    removed.insert(VersionID); // stamped by the program, never typed
    std::set<int> out;
    for (int c = 2; c < TPortTable::kColCount; ++c)
        if (!removed.count(TPortVocabulary::kColumnFieldIDs[c]))
            out.insert(TPortVocabulary::kColumnFieldIDs[c]);
    return out;
}
} // namespace

TEST(PortRules, EditableFieldsAfterPickingEachType) {
    // Fields locked for types 5, 9, 12, 14, 19 and 22, which all expect the same editable set.
    const std::set<int> trunkLocked = {oocupyTimeCount,  PINCode_Flag,     maxConTime,   pwd,
                                       serviceCalss,     busyDivertTelNos, auxDev,       insteadAnsGrp,
                                       insteadAnsPermit, busyDivertFlag,   noAnswerFlag, grpRingProtectFlag,
                                       TerminalFlag,     DirectOutTrunk};
    const std::set<int> base = {oocupyTimeCount, PINCode_Flag};
    // Expected editable fields per type code. Type 0 leaves nothing editable, and the short sets
    // list the only fields a type opens. oocupyTimeCount is absent from every set, so the "5"
    // written into it below must always be cleared.
    const std::map<int, std::set<int>> expected = {
        {0, {}},
        {1, allFieldsBut({oocupyTimeCount, PINCode_Flag, auxDev, cashMode})},
        {2, allFieldsBut(base)},
        {3, {PortIDRaw, callMode}},
        {4, allFieldsBut({oocupyTimeCount, PINCode_Flag, cashMode})},
        {5, allFieldsBut(trunkLocked)},
        {6, {telNos, outOfService, trunkGrp, outDirect, VPN_Telnos_Long, PortIDRaw}},
        {7, {telNos, busyDivertTelNos}},
        {8, {telNos, callMode, outOfService, VPN_Telnos_Long, VPN_Telnos_Short, PortIDRaw}},
        {9, allFieldsBut(trunkLocked)},
        {10, {PortIDRaw}},
        {11, {VPN_Telnos_Short, PortIDRaw}},
        {12, allFieldsBut(trunkLocked)},
        {13,
         {telNos, serviceCalss, busyDivertTelNos, pwd, VPN_Telnos_Short, callMode, PINCode_Flag,
          busyDivertFlag, PortIDRaw}},
        {14, allFieldsBut(trunkLocked)},
        {15, {callMode, PortIDRaw}},
        {16, allFieldsBut(base)},
        {17, {PortIDRaw}},
        {18, allFieldsBut(base)},
        {19, allFieldsBut(trunkLocked)},
        {20, allFieldsBut(base)},
        {21, allFieldsBut({oocupyTimeCount, PINCode_Flag, auxDev, cashMode, PortIDRaw})},
        {22, allFieldsBut(trunkLocked)},
    };
    PortTableRig rig;
    for (const auto& [code, fields] : expected) {
        // Each type gets its own row, 100 to 122, so no earlier pick carries over into the next
        // case.
        const int row = 100 + code;
        // Filling two cells before the pick lets the loop below prove that a locked cell is
        // emptied, not just locked.
        rig.table->grid().setCell(rig.col(userName), row, "someone");
        rig.table->grid().setCell(rig.col(oocupyTimeCount), row, "5");
        rig.pickType(row, code);
        EXPECT_EQ(editableFields(rig, row), fields) << "type " << code;
        // Locked cells are empty, but for the two switches shown as off and the stamp of the type edit.
        const std::set<int> shown = {rig.col(RecordFlag), rig.col(SMSNotice_Flag), rig.col(VersionID)};
        for (int c = 2; c < TPortTable::kColCount; ++c) {
            if (rig.table->grid().isReadOnly(c, row) && !shown.count(c)) {
                EXPECT_EQ(rig.table->grid().cell(c, row), "") << "type " << code << " column " << c;
            }
        }
        // Column 1 stays editable for every type, so the type can always be picked again.
        EXPECT_EQ(rig.table->grid().isReadOnly(1, row), false);
    }
    EXPECT_TRUE(rig.ui.messages.isEmpty());
}

TEST(PortRules, DefaultsOfAPickedType) {
    struct Case {
        int type;
        int field;
        int key; // 0: `text` holds the value
        QString text;
    };
    const Case cases[] = {
        {1, serviceCalss, 0, "1"},  {1, callMode, 527, {}},       {1, insteadAnsPermit, 528, {}},
        {1, outOfService, 531, {}}, {1, trunkGrp, 0, "1"},        {1, inGain, 0, "0"},
        {4, auxDev, 538, {}},       {4, busyDivertFlag, 535, {}}, {4, grpRingProtectFlag, 539, {}},
        {5, callMode, 540, {}},     {5, cashMode, 541, {}},       {5, outDirect, 0, "1"},
        {9, SIPType, 0, "1"},       {9, callMode, 543, {}},       {14, SIPType, 0, ""},
        {19, callMode, 0, "VPN"},   {12, RecordFlag, 178, {}},    {6, outOfService, 546, {}},
        {8, outOfService, 547, {}}, {15, callMode, 828, {}},      {21, noAnswerFlag, 915, {}},
    };
    PortTableRig rig;
    for (const Case& c : cases) {
        rig.pickType(50, c.type);
        // Row 50 is reused, so each pick must overwrite what the previous type left. A nonzero key
        // names the expected pack string, e.g. type 1 expects rig.s(527) in callMode. Key 0
        // expects the literal text, e.g. "" in SIPType for type 14.
        EXPECT_EQ(rig.cell(c.field, 50), c.key ? rig.s(c.key) : c.text)
            << "type " << c.type << " field " << c.field;
        EXPECT_EQ(rig.cell(portType, 50), rig.typeText(c.type));
    }
    // The radio types take their call mode default from item 2 of their own send-mode list, and
    // RADIOM takes its service class from item 1.
    rig.pickType(50, TPType::RADIOB);
    EXPECT_EQ(rig.cell(callMode, 50), rig.table->vocabulary().ListBox_TP_RADIOB_SendMode[2]);
    rig.pickType(50, TPType::RADIOM);
    EXPECT_EQ(rig.cell(callMode, 50), rig.table->vocabulary().ListBox_TP_RADIOM_SendMode[2]);
    EXPECT_EQ(rig.cell(serviceCalss, 50), rig.table->vocabulary().ListBox_TP_RADIOM_ServiceType[1]);
}

TEST(PortRules, PickingATrunkOverAnExtensionClearsItsPersonalCells) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    ASSERT_TRUE(rig.edit(telNos, 10, "8010").accept);
    ASSERT_TRUE(rig.edit(userName, 10, "bob").accept);
    ASSERT_TRUE(rig.edit(pwd, 10, "1234").accept);
    // Switching the row to a trunk clears the name, number and password typed while it was ALU. It
    // also locks the password and fills the trunk's cash mode default.
    rig.pickType(10, TPType::LSTRUNK);
    EXPECT_EQ(rig.cell(telNos, 10), "");
    EXPECT_EQ(rig.cell(userName, 10), "");
    EXPECT_EQ(rig.cell(pwd, 10), "");
    EXPECT_TRUE(rig.readOnly(pwd, 10));
    EXPECT_EQ(rig.cell(cashMode, 10), rig.s(541));
    // 8010 no longer clashes anywhere, so clearing the cell also removed it from the clash lookup.
    EXPECT_EQ(rig.table->checkRepeat_TelNos("8010"), -1) << "the cleared number is free again";
}

TEST(PortRules, PickingTheUndefinedTypeLocksAndEmptiesTheRow) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    rig.pickType(10, TPType::None);
    EXPECT_EQ(rig.cell(portType, 10), "") << "the undefined type's text empties the type cell";
    EXPECT_EQ(editableFields(rig, 10), std::set<int>{});
    // The two switches keep their off texts, keys 467 and 448, instead of being emptied.
    EXPECT_EQ(rig.cell(RecordFlag, 10), rig.s(467));
    EXPECT_EQ(rig.cell(SMSNotice_Flag, 10), rig.s(448));
    EXPECT_EQ(rig.cell(trunkGrp, 10), "");
}

TEST(PortRules, Validation) {
    struct Case {
        int field;
        int type;
        QString text;
        bool accept;
        int messageKey; // 0: no message, -1: the comma message
    };
    // The limits covered: userName up to 20 characters and AgentSipUsername up to 40; telNos may
    // end but not start with * or #; insteadAnsGrp 1 to 256, empty refused; SIPType empty or 0 to
    // 16; outDirect digits and '-' for type 1, any text for type 5.
    const Case cases[] = {
        {userName, 1, QString(20, 'a'), true, 0},
        {userName, 1, QString(21, 'a'), false, 471},
        {AgentSipUsername, 1, QString(40, 'a'), true, 0},
        {AgentSipUsername, 1, QString(41, 'a'), false, 993},
        {telNos, 1, "*9", false, 472},
        {telNos, 1, "#9", false, 472},
        {telNos, 1, "9*", true, 0},
        {telNos, 1, "9#", true, 0},
        {telNos, 1, "9a", false, 472},
        {maxConTime, 1, "12a", false, 475},
        {maxConTime, 1, "120", true, 0},
        {busyDivertTelNos, 1, "80*1", false, 476},
        {outDirect, 1, "12-3", true, 0},
        {outDirect, 1, "12a", false, 477},
        {outDirect, 5, "12a", true, 0},
        {insteadAnsGrp, 1, "", false, 478},
        {insteadAnsGrp, 1, "0", false, 478},
        {insteadAnsGrp, 1, "256", true, 0},
        {insteadAnsGrp, 1, "257", false, 478},
        {trunkGrp, 1, "x", false, 479},
        {trunkGrp, 1, "1", true, 0},
        {SIPType, 1, "", true, 0},
        {SIPType, 1, "0", true, 0},
        {SIPType, 1, "16", true, 0},
        {SIPType, 1, "17", false, 0},
        {userName, 1, "smith, john", false, -1},
        {hotTelNos, 1, "80,1", false, -1},
    };
    PortTableRig rig;
    for (const Case& c : cases) {
        // The pick sets the row's type before each case, since the outDirect cases show the same
        // text judged differently by type.
        rig.pickType(20, c.type);
        QString text = c.text;
        const ValidateResult v = rig.table->rules()->validate(rig.col(c.field), 20, text);
        EXPECT_EQ(v.accept, c.accept) << c.field << " '" << c.text.toStdString() << "'";
        // Maps messageKey to the expected text: -1 gives the literal comma message, a positive key
        // its pack string, and 0 a null string. So an accepted case, and the SIPType "17" case,
        // must carry no message at all.
        const QString message = c.messageKey < 0 ? QStringLiteral("\",\"不允许!!!")
                                : c.messageKey   ? rig.s(c.messageKey)
                                                 : QString();
        EXPECT_EQ(v.message, message) << c.field << " " << c.text.toStdString();
    }
}

TEST(PortRules, ListItemsLongerThanTheTextLimitCanBePicked) {
    PortTableRig rig(QStringLiteral("lang_English.lan"));
    for (int code : {TPType::SS1B, TPType::SS1S, TPType::SS1D}) {
        // The English names of these three types run past 20 characters, the typed limit for
        // userName, yet each pick is stored whole.
        ASSERT_GT(rig.typeText(code).size(), 20) << "the English pack words this type at length";
        rig.pickType(20, code);
        EXPECT_EQ(rig.cell(portType, 20), rig.typeText(code));
    }
    rig.pickType(21, TPType::ALU);
    EXPECT_TRUE(rig.edit(noAnswerFlag, 21, rig.s(918)).accept);
    // A typed 21-character name is still refused with message 471, so the limit holds for typed
    // text.
    const ValidateResult typed = rig.edit(userName, 21, QString(21, 'x'));
    EXPECT_FALSE(typed.accept);
    EXPECT_EQ(typed.message, rig.s(471));
}

TEST(PortRules, NumberClashesWithEveryOtherPort) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    rig.pickType(11, TPType::ALU);
    ASSERT_TRUE(rig.edit(telNos, 11, "8012").accept);
    // Filter index 2 + code - 1 selects a type, since item 2 holds type 1. Filtering on LSTRUNK
    // hides the ALU row 11, and the checks below must still find it.
    rig.table->portType_TeSComboBoxChange(2 + TPType::LSTRUNK - 1); // port 11 is hidden by the filter
    ASSERT_FALSE(rig.table->grid().isRowVisible(11));
    // A clash is a prefix relation either way, so all of these are refused: "801", "80" and "8"
    // are prefixes of 8012, "80123" extends it, and "8012" equals it. "802" and the empty number
    // are accepted.
    const std::pair<QString, bool> cases[] = {{"801", false},   {"80", false}, {"8012", false},
                                              {"80123", false}, {"802", true}, {"8", false},
                                              {"", true}};
    for (const auto& [number, accept] : cases) {
        QString text = number;
        const ValidateResult v = rig.table->rules()->validate(rig.col(telNos), 10, text);
        EXPECT_EQ(v.accept, accept) << number.toStdString();
        if (!accept) {
            // The message names the clashing port, here 11, through pack string 473.
            EXPECT_EQ(v.message, rig.pack.format(473, {"11"})) << number.toStdString();
        }
    }
    // Numbers written on the grid directly count as well.
    rig.table->grid().setCell(rig.col(telNos), 3000, "8020");
    QString direct = "802";
    // "802" is a prefix of the 8020 on row 3000, so that row is reported though it went through no
    // edit.
    EXPECT_EQ(rig.table->rules()->validate(rig.col(telNos), 10, direct).message,
              rig.pack.format(473, {"3000"}));
    // A port does not clash with its own number.
    QString own = "8012";
    EXPECT_TRUE(rig.table->rules()->validate(rig.col(telNos), 11, own).accept);
}

TEST(PortRules, AcceptedEditStampsTheVersion) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    // An accepted edit stamps Version_Old + 1, here 41 + 1 = 42, into Version_New and the row's
    // VersionID cell.
    rig.version.Version_New = rig.version.Version_Old = 41;
    ASSERT_TRUE(rig.edit(userName, 10, "carol").accept);
    EXPECT_EQ(rig.version.Version_New, 42);
    EXPECT_EQ(rig.cell(VersionID, 10), "42");
    ASSERT_TRUE(rig.edit(maxConTime, 10, "90").accept);
    EXPECT_EQ(rig.version.Version_New, 42) << "always Version_Old + 1";

    // Refused texts and an emptied number leave the stamp alone.
    rig.version.Version_New = 41;
    EXPECT_FALSE(rig.edit(maxConTime, 11, "x").accept);
    rig.pickType(12, TPType::ALU);
    // pickType goes through edit and so stamps row 12 itself. The cell and Version_New are
    // therefore reset afterwards, so only the emptied number is measured.
    rig.table->grid().setCell(rig.col(VersionID), 12, "");
    rig.version.Version_New = 41;
    EXPECT_TRUE(rig.edit(telNos, 12, "").accept);
    EXPECT_EQ(rig.version.Version_New, 41);
    EXPECT_EQ(rig.cell(VersionID, 12), "");

    // The stamp is written to the file.
    ASSERT_TRUE(rig.edit(telNos, 10, "8010").accept);
    // written exports the table and reads VersionID from port 10's line.
    EXPECT_EQ(rig.written(10)[VersionID], "42");
}

TEST(PortRules, CanEdit) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    rig.pickType(11, TPType::BRIL);
    IGridRules* r = rig.table->rules();
    EXPECT_TRUE(r->canEdit(rig.col(userName), 10));
    EXPECT_FALSE(r->canEdit(rig.col(userName), 0)) << "header row";
    EXPECT_FALSE(r->canEdit(0, 10)) << "port number";
    EXPECT_FALSE(r->canEdit(rig.col(cashMode), 10)) << "read-only for ALU";
    EXPECT_FALSE(r->canEdit(rig.col(SIPType), 11)) << "BRIL SIP type";
    EXPECT_TRUE(r->canEdit(rig.col(SIPType), 10));

    // The gain warning shows once per run, and does not refuse the edit.
    EXPECT_TRUE(r->canEdit(rig.col(inGain), 10));
    EXPECT_TRUE(r->canEdit(rig.col(outGain), 10));
    EXPECT_EQ(rig.ui.messageTexts(), QStringList{rig.s(410)});
    EXPECT_FALSE(rig.table->promptFlag_PortGainModify);

    // Edit rights and the grid's editable switch refuse edits independently, so rights are
    // restored before setGridEditable(false) is tested.
    rig.rights.portEdit = false;
    EXPECT_FALSE(r->canEdit(rig.col(userName), 10));
    rig.rights.portEdit = true;
    rig.table->setGridEditable(false);
    EXPECT_FALSE(r->canEdit(rig.col(userName), 10));
}

TEST(PortRules, EditorsFollowTheType) {
    PortTableRig rig;
    const auto& v = rig.table->vocabulary();
    rig.pickType(10, TPType::LSTRUNK);
    rig.pickType(11, TPType::ALU);
    rig.pickType(12, TPType::RADIOM);
    IGridRules* r = rig.table->rules();

    EditorSpec e = r->editor(rig.col(callMode), 10);
    EXPECT_EQ(e.kind, EditorKind::Combo);
    // The trunk's call-mode combo offers items 1 to 6 of TP_TrunkDirect_ListBox, while ALU gets
    // TP_Callmode_ListBox from item 1 on. Item 0 of either list is not offered.
    EXPECT_EQ(e.items, v.TP_TrunkDirect_ListBox.mid(1, 6));
    EXPECT_EQ(r->editor(rig.col(callMode), 11).items, v.TP_Callmode_ListBox.mid(1));
    EXPECT_EQ(r->editor(rig.col(serviceCalss), 12).items, v.ListBox_TP_RADIOM_ServiceType.mid(1));
    EXPECT_EQ(r->editor(rig.col(serviceCalss), 11).items.size(), 32);
    EXPECT_EQ(r->editor(rig.col(busyDivertFlag), 12).items,
              (QStringList{rig.s(832), rig.s(833), rig.s(834), rig.s(835)}));
    // The same column gets a spin box on the trunk row and free text on the ALU row.
    EXPECT_EQ(r->editor(rig.col(outDirect), 10).kind, EditorKind::Spin);
    EXPECT_EQ(r->editor(rig.col(outDirect), 11).kind, EditorKind::Text);
    e = r->editor(rig.col(trunkGrp), 11);
    EXPECT_EQ(e.kind, EditorKind::Spin);
    EXPECT_EQ(e.spinMin, 1);
    EXPECT_EQ(e.spinMax, 256);
    EXPECT_EQ(r->editor(rig.col(inGain), 11).items.size(), 24);
    EXPECT_EQ(r->editor(rig.col(portType), 11).items, v.Type_ListBox);
    EXPECT_EQ(r->editor(rig.col(pwd), 11).kind, EditorKind::Password);
    EXPECT_EQ(r->editor(rig.col(userName), 11).maxLength, 0) << "too long is refused with a message, not cut";
    EXPECT_TRUE(r->isPasswordCell(rig.col(AgentSipPWD), 11));
    EXPECT_FALSE(r->isPasswordCell(rig.col(AgentSipPWD), 0));
    // pwd is locked on the LSTRUNK row 10, so it is coloured read-only there and default on row
    // 11.
    EXPECT_EQ(r->cellColor(rig.col(pwd), 10), TColors::ReadOnly);
    EXPECT_EQ(r->cellColor(rig.col(pwd), 11), TColors::Default);
}

TEST(PortRules, HeadersFollowTheRowUnderTheCursor) {
    PortTableRig rig;
    rig.pickType(10, TPType::PRID);
    rig.pickType(11, TPType::ALU);
    IGridRules* r = rig.table->rules();
    // The last two arguments are where the cursor lands. Landing on the PRID row 10 gives the
    // labels DDID, DDOD and string 405; landing on the ALU row 11 restores 758 and 408.
    r->cellChanging(4, 11, 5, 10);
    EXPECT_EQ(rig.table->grid().cell(rig.col(VPN_Telnos_Short), 0), "DDID");
    EXPECT_EQ(rig.table->grid().cell(rig.col(VPN_Telnos_Long), 0), "DDOD");
    EXPECT_EQ(rig.table->grid().cell(rig.col(callMode), 0), rig.s(405));
    r->cellChanging(5, 10, 5, 11);
    EXPECT_EQ(rig.table->grid().cell(rig.col(VPN_Telnos_Short), 0), rig.s(758));
    EXPECT_EQ(rig.table->grid().cell(rig.col(callMode), 0), rig.s(408));
    EXPECT_EQ(rig.table->sysCol(VPN_Telnos_Short), 5) << "relabelling does not move the binding";

    // Free editing is off while the cursor sits in column 1 and returns when the cursor moves to
    // column 4.
    EXPECT_TRUE(rig.table->freeEditing());
    r->cellChanging(5, 11, 1, 11);
    EXPECT_FALSE(rig.table->freeEditing());
    r->cellChanging(1, 11, 4, 11);
    EXPECT_TRUE(rig.table->freeEditing());

    rig.edit(telNos, 11, "8011");
    // After the row change, each label joins a header's text and the row's value with ':', e.g.
    // column 4's header with 8011.
    r->rowChanging(10, 11);
    const QStringList labels = rig.table->currentPortLabels();
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[0], rig.table->grid().cell(0, 0) + ":11");
    EXPECT_EQ(labels[1], rig.table->grid().cell(1, 0) + ":" + rig.typeText(1));
    EXPECT_EQ(labels[3], rig.table->grid().cell(4, 0) + ":8011");
}

TEST(PortRules, TypeFilter) {
    PortTableRig rig;
    rig.pickType(10, TPType::ALU);
    rig.pickType(11, TPType::LSTRUNK);
    const QStringList items = rig.table->portTypeFilterItems();
    // Two fixed items, keys 401 and 402, come first, then the type names from code 1 on, 24 in
    // all.
    ASSERT_EQ(items.size(), 24);
    EXPECT_EQ(items[0], rig.s(401));
    EXPECT_EQ(items[1], rig.s(402));
    EXPECT_EQ(items[2], rig.typeText(1));

    // Index 2 shows only the ALU row. Index 1 hides the ALU row 10 yet shows row 12, which was
    // given no type here. Index 0 shows every row.
    rig.table->portType_TeSComboBoxChange(2);
    EXPECT_TRUE(rig.table->grid().isRowVisible(10));
    EXPECT_FALSE(rig.table->grid().isRowVisible(11));
    EXPECT_FALSE(rig.table->grid().isRowVisible(12));
    rig.table->portType_TeSComboBoxChange(1);
    EXPECT_FALSE(rig.table->grid().isRowVisible(10));
    EXPECT_TRUE(rig.table->grid().isRowVisible(12));
    rig.table->portType_TeSComboBoxChange(0);
    EXPECT_EQ(rig.table->grid().visibleRows().size(), TPortTable::kPortCount + 1);
}

TEST(PortRules, WholeTableCheckReportsWithoutBoxes) {
    PortTableRig rig;
    ASSERT_TRUE(rig.load(
        {PortTableRig::line({{portID, "3"},
                             {telNos, "8003"},
                             {portType, "ALU"},
                             {insteadAnsGrp, "1"},
                             {trunkGrp, "0"},
                             {maxConTime, "1x"}}),
         PortTableRig::line({{portID, "4"},
                             {telNos, "80031"},
                             {portType, "ALU"},
                             {insteadAnsGrp, "999"},
                             {trunkGrp, "0"},
                             {SIPType, "40"}}),
         PortTableRig::line(
             {{portID, "5"}, {telNos, "8005"}, {portType, "ALU"}, {insteadAnsGrp, "2"}, {trunkGrp, "1"}})}));
    // Clearing the recording after the load means any message seen below would come from
    // validateAll.
    rig.ui.reset();
    const QList<TPortProblem> problems = rig.table->validateAll();
    EXPECT_TRUE(rig.ui.messages.isEmpty());
    // A null message matches any text; the SIPType check uses it because that refusal carries no
    // message.
    auto has = [&](int row, int field, const QString& message) {
        for (const TPortProblem& p : problems)
            if (p.row == row && p.col == rig.col(field) && (message.isNull() || p.message == message))
                return true;
        return false;
    };
    // 8003 is a prefix of 80031, so ports 3 and 4 each report the other.
    EXPECT_TRUE(has(3, telNos, rig.pack.format(473, {"4"})));
    EXPECT_TRUE(has(4, telNos, rig.pack.format(473, {"3"})));
    EXPECT_TRUE(has(3, maxConTime, rig.s(475)));
    EXPECT_TRUE(has(4, insteadAnsGrp, rig.s(478)));
    EXPECT_TRUE(has(4, SIPType, QString()));
    // Five distinct entries found and a total of five mean nothing else is reported, so port 5,
    // and trunkGrp 0 on ports 3 and 4, pass.
    EXPECT_EQ(problems.size(), 5);
    EXPECT_EQ(rig.version.Version_New, 41) << "checking stamps nothing";
}
