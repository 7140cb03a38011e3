// Copy, paste, delete and batch paste with automatic numbering.
#include "PortTableRig.h"

#include <gtest/gtest.h>

using namespace TPField;

namespace {
// A library with an extension at port 5 (number 8001) and a SIP user at port 6, copied from port 5.
struct CopyRig : PortTableRig {
    // Port 5 is an extension with a stored password, a VPN long number and a SIP name; port 6 is a
    // SIP user with its own VPN long number.
    CopyRig() {
        load({line({{portID, "5"},
                    {telNos, "8001"},
                    {userName, "alice"},
                    {portType, "ALU"},
                    {serviceCalss, "7"},
                    {pwd, "ZV1:p5"},
                    {VPN_Telnos_Long, "6001"},
                    {VOIPUsername, "5001"},
                    {trunkGrp, "3"},
                    {SubType, "2"}}),
              line({{portID, "6"},
                    {telNos, "7001"},
                    {portType, "SIPU"},
                    {VPN_Telnos_Long, "6100"},
                    {VOIPUsername, "9100"}})});
        // Clears the messages left by the load, so each test starts with no recorded messages.
        ui.reset();
    }
    void copyRow(int row) {
        // The copy command reads the row under the cursor, so the cursor is moved there first.
        table->grid().setCursor(1, row);
        table->copyBuffer().TP_RecCopy_N1Click();
    }
    // Opens the numbering dialog on `row` and confirms it with the given changes.
    bool number(int from, int to, const QString& first, bool autocode, int action,
                std::function<void(TPortNumberingValues&)> more = {}) {
        // The dialog is prefilled from the row under the cursor; it returns null when nothing has
        // been copied or the port-edit right is missing, and the helper then reports false.
        table->grid().setCursor(1, from);
        TPortNumberingValues* v = table->copyBuffer().TP_RecVAutoNum_N9Click();
        if (!v) return false;
        // The prefilled values are copied, then overwritten with the range, first number, autocode
        // flag and clash action; `more` may change further fields before the values are confirmed.
        TPortNumberingValues values = *v;
        values.PortStart = from;
        values.PortEnd = to;
        values.InitTelNos = first;
        values.TelNoAutocode = autocode;
        values.RepeatAction = action;
        if (more) more(values);
        return table->copyBuffer().Confirm_TeButtonClick(values);
    }
};
} // namespace

TEST(PortCopy, PasteGivesEverySelectedRowTheCopiedSettingsWithoutTheNumber) {
    CopyRig rig;
    rig.copyRow(5);
    ASSERT_TRUE(rig.table->copyBuffer().canPaste());
    rig.table->grid().setCursor(1, 20);
    // The selected rows are passed unsorted, and the cursor has to be on a data row for the paste
    // to act.
    rig.table->copyBuffer().TP_RecV_N2Click({22, 20, 21});
    for (int row : {20, 21, 22}) {
        EXPECT_EQ(rig.cell(portType, row), rig.typeText(TPType::ALU)) << row;
        EXPECT_EQ(rig.cell(telNos, row), "") << row;
        EXPECT_EQ(rig.cell(userName, row), "alice") << row;
        EXPECT_EQ(rig.cell(serviceCalss, row), "7") << row;
        // The cell shows a mask while the password store holds the stored value of port 5 for each
        // target row.
        EXPECT_EQ(rig.cell(pwd, row), "******") << row;
        EXPECT_EQ(rig.table->passwordStore().get(row, TPortPasswordStore::Pwd), "ZV1:p5") << row;
        EXPECT_TRUE(rig.readOnly(cashMode, row)) << "the port rules of the copied type";
        EXPECT_FALSE(rig.readOnly(userName, row));
        EXPECT_EQ(rig.cell(SubType, row), "") << "the sub-type is not copied";
    }
    EXPECT_EQ(rig.cell(telNos, 5), "8001");
    // Copying clears the number in the buffer, so no pasted row takes the number of port 5.
    EXPECT_EQ(rig.table->copyBuffer().record().telNos, "");
    EXPECT_EQ(rig.version.Version_New, 41) << "paste does not raise the version";
    // A pasted row is written with the stored password of its source.
    rig.edit(telNos, 20, "8020");
    // Giving row 20 a number makes it written, and its record takes the copied password from the
    // store.
    EXPECT_EQ(rig.written(20)[pwd], "ZV1:p5");

    // Nothing happens while the cursor is on the header row.
    rig.table->grid().setCursor(1, 0);
    // With the cursor on the header row the paste does nothing, even though row 30 is selected.
    rig.table->copyBuffer().TP_RecV_N2Click({30});
    EXPECT_EQ(rig.cell(portType, 30), "");
}

TEST(PortCopy, NothingToPasteBeforeACopy) {
    CopyRig rig;
    EXPECT_FALSE(rig.table->copyBuffer().canPaste());
    rig.table->grid().setCursor(1, 20);
    rig.table->copyBuffer().TP_RecV_N2Click({20});
    EXPECT_EQ(rig.cell(portType, 20), "");
    // Before a copy the numbering dialog cannot open either.
    EXPECT_EQ(rig.table->copyBuffer().TP_RecVAutoNum_N9Click(), nullptr);
}

TEST(PortCopy, NumberingSkipsAheadPastAClash) {
    CopyRig rig;
    rig.edit(telNos, 5, "8011"); // port 5 now holds 8011
    rig.copyRow(5);
    // Port 5 holds 8011, so numbering from 8010 skips that number: rows 10 to 13 get 8010, 8012,
    // 8013 and 8014, with no message.
    ASSERT_TRUE(rig.number(10, 13, "8010", true, TPortNumberingValues::SkipAhead));
    EXPECT_EQ(rig.cell(telNos, 10), "8010");
    EXPECT_EQ(rig.cell(telNos, 11), "8012");
    EXPECT_EQ(rig.cell(telNos, 12), "8013");
    EXPECT_EQ(rig.cell(telNos, 13), "8014");
    // Each numbered row has its raw port ID set to its own row number.
    EXPECT_EQ(rig.cell(PortIDRaw, 12), "12");
    EXPECT_EQ(rig.cell(userName, 12), "alice");
    EXPECT_TRUE(rig.ui.messages.isEmpty());
}

TEST(PortCopy, NumberingStopsAtAClash) {
    CopyRig rig;
    rig.pickType(40, TPType::ALU);
    rig.edit(telNos, 40, "8011");
    rig.copyRow(5);
    // With the Stop action, row 10 gets 8010, the next number 8011 clashes with port 40, one
    // message names port 40 and number 8011, and rows 11 onward stay empty.
    ASSERT_TRUE(rig.number(10, 13, "8010", true, TPortNumberingValues::Stop));
    EXPECT_EQ(rig.ui.messageTexts(), QStringList{QStringLiteral("自动编号时号码重复！端口号:40,号码:8011")});
    EXPECT_EQ(rig.cell(telNos, 10), "8010");
    EXPECT_EQ(rig.cell(portType, 11), "");
    EXPECT_EQ(rig.cell(telNos, 11), "");
}

TEST(PortCopy, APrefixClashSkipsToTheNextFreeNumber) {
    CopyRig rig;
    rig.edit(telNos, 5, "9001");
    rig.pickType(40, TPType::ALU);
    rig.edit(telNos, 40, "8000");
    rig.copyRow(5);
    // The clash check matches by prefix: 80 is a prefix of 8000 on port 40, so it clashes.
    EXPECT_EQ(rig.table->checkRepeat_TelNos("80"), 40);
    EXPECT_EQ(rig.table->checkRepeat_TelNos("8"), 40) << "the first clashing row in table order";
    // Numbering that starts at 80 moves on to 81, the next number with no prefix clash.
    ASSERT_TRUE(rig.number(10, 10, "80", true, TPortNumberingValues::SkipAhead));
    EXPECT_EQ(rig.cell(telNos, 10), "81");
}

TEST(PortCopy, VpnLongNumbersAndSipNamesAreNumberedButASipUserKeepsItsVpnNumber) {
    CopyRig rig;
    rig.copyRow(5);
    ASSERT_TRUE(
        rig.number(10, 12, "8100", false, TPortNumberingValues::SkipAhead, [](TPortNumberingValues& v) {
            v.StartNum_VPNLong = "7000";
            v.VPNLong_StepValue = 5;
            v.SIPNAME_StartNum = "300";
            v.SIPName_StepValue = 2;
        }));
    EXPECT_EQ(rig.cell(VPN_Telnos_Long, 10), "7000");
    EXPECT_EQ(rig.cell(VPN_Telnos_Long, 12), "7010");
    EXPECT_EQ(rig.cell(VOIPUsername, 11), "302");
    EXPECT_EQ(rig.cell(telNos, 11), "") << "numbering unchecked: the port keeps its (empty) number";

    rig.copyRow(6);
    rig.pickType(20, TPType::ALU);
    rig.edit(telNos, 20, "8020");
    ASSERT_TRUE(rig.number(20, 21, "1", false, TPortNumberingValues::SkipAhead,
                           [](TPortNumberingValues& v) { v.StartNum_VPNLong = "7000"; }));
    EXPECT_EQ(rig.cell(VPN_Telnos_Long, 20), "6100");
    EXPECT_EQ(rig.cell(VPN_Telnos_Long, 21), "6100");
    EXPECT_EQ(rig.cell(telNos, 20), "8020") << "numbering unchecked keeps the row's number";
    // The type comes from the copy even where the row already had another type.
    EXPECT_EQ(rig.cell(portType, 20), rig.typeText(TPType::SIPU));
}

TEST(PortCopy, DialogPrefillAndUncheckedColumnsStayUntouched) {
    CopyRig rig;
    rig.copyRow(6);
    rig.table->grid().setCursor(1, 5);
    // The dialog is opened on port 5 while the buffer holds port 6.
    TPortNumberingValues* v = rig.table->copyBuffer().TP_RecVAutoNum_N9Click();
    ASSERT_NE(v, nullptr);
    // Prefilled from the row under the cursor, not from the copy buffer.
    EXPECT_EQ(v->PortStart, 5);
    EXPECT_EQ(v->InitTelNos, "8001");
    EXPECT_EQ(v->StartNum_VPNLong, "6001");
    EXPECT_EQ(v->SIPNAME_StartNum, "5001");
    // There is one caption and one check flag for each column from column 3 on, and all start
    // checked; that offset is why the flags below are indexed by column minus 3.
    ASSERT_EQ(v->fieldCaptions.size(), TPortTable::kColCount - 3);
    EXPECT_EQ(v->fieldCaptions[0], rig.table->grid().cell(3, 0));
    EXPECT_EQ(v->fieldChecked, QVector<bool>(TPortTable::kColCount - 3, true));

    rig.copyRow(5);
    rig.pickType(30, TPType::ALU);
    rig.edit(userName, 30, "keep me");
    rig.edit(maxConTime, 30, "77");
    ASSERT_TRUE(
        rig.number(30, 30, "8030", true, TPortNumberingValues::SkipAhead, [&](TPortNumberingValues& vals) {
            // The user name and password columns are unchecked, so those cells of the target row
            // are left alone.
            vals.fieldChecked[rig.col(userName) - 3] = false;
            vals.fieldChecked[rig.col(pwd) - 3] = false;
        }));
    EXPECT_EQ(rig.cell(userName, 30), "keep me");
    // Row 30 had no password, and its unchecked password column keeps it that way instead of
    // taking the stored one of port 5.
    EXPECT_EQ(rig.cell(pwd, 30), "");
    EXPECT_EQ(rig.cell(maxConTime, 30), "") << "checked columns take the copied value";
    EXPECT_EQ(rig.cell(serviceCalss, 30), "7");
    EXPECT_EQ(rig.cell(telNos, 30), "8030");
}

TEST(PortCopy, FirstNumberThatIsNotANumberNumbersNothing) {
    // A first number with a letter, an empty one and one of 22 digits are each refused with one
    // message, and no row is touched.
    for (const char* first : {"80x", "", "1234567890123456789012"}) {
        CopyRig rig;
        rig.copyRow(5);
        EXPECT_FALSE(rig.number(10, 12, first, true, TPortNumberingValues::SkipAhead)) << first;
        EXPECT_EQ(rig.ui.messages.size(), 1) << first;
        EXPECT_EQ(rig.cell(portType, 10), "") << first;
    }
}

TEST(PortCopy, SkippingAheadEndsWhereEveryNumberClashes) {
    CopyRig rig;
    // One-digit numbers begin every number. They are set on the grid directly (they clash with the
    // library's own numbers), which the clash check catches up with by itself.
    for (int d = 1; d <= 9; ++d) {
        rig.pickType(100 + d, TPType::ALU);
        rig.table->grid().setCell(rig.col(telNos), 100 + d, QString::number(d));
    }
    rig.copyRow(5);
    // The confirm still returns true; the failure shows only as a single clash message, and row 10
    // stays empty.
    ASSERT_TRUE(rig.number(10, 12, "8010", true, TPortNumberingValues::SkipAhead));
    ASSERT_EQ(rig.ui.messages.size(), 1);
    EXPECT_TRUE(rig.ui.messages[0].text.startsWith(QStringLiteral("自动编号时号码重复！端口号:")));
    EXPECT_EQ(rig.cell(portType, 10), "");
}

TEST(PortCopy, DeleteEmptiesTheRowsAfterConfirmation) {
    CopyRig rig;
    for (int row : {20, 21, 22}) {
        rig.pickType(row, TPType::ALU);
        rig.edit(telNos, row, QString::number(8020 + row));
    }
    // Both versions are set to 41 so that the raise made by the delete can be seen.
    rig.version.Version_New = rig.version.Version_Old = 41;

    // The first confirmation is answered No, so nothing is deleted.
    rig.ui.nextButtons.enqueue(IUserInterface::No);
    rig.table->grid().setCursor(1, 20);
    rig.table->copyBuffer().N4Click({20, 21, 22});
    EXPECT_EQ(rig.cell(telNos, 21), "8041");

    rig.ui.reset();
    // After the reset no No is queued, and this time the delete goes ahead.
    rig.table->copyBuffer().N4Click({20, 21, 22});
    ASSERT_EQ(rig.ui.messages.size(), 1);
    EXPECT_EQ(rig.ui.messages[0].text, rig.s(630));
    EXPECT_EQ(rig.ui.messages[0].kind, IUserInterface::MsgKind::Warning) << "a question with risk";
    EXPECT_EQ(rig.ui.messages[0].buttons, IUserInterface::Yes | IUserInterface::No);
    // A confirmed delete raises the new version by one, which a paste does not do.
    EXPECT_EQ(rig.version.Version_New, 42);
    for (int row : {20, 21, 22}) {
        EXPECT_EQ(rig.cell(portType, row), "");
        EXPECT_EQ(rig.cell(telNos, row), "");
        // An emptied row locks its number cell and is left out of the written file.
        EXPECT_TRUE(rig.readOnly(telNos, row));
        EXPECT_TRUE(rig.written(row).empty());
    }
    // The number index forgets the numbers of the deleted rows.
    EXPECT_EQ(rig.table->checkRepeat_TelNos("8041"), -1);
}

TEST(PortCopy, WithoutThePortEditRightNothingChanges) {
    CopyRig rig;
    rig.copyRow(5);
    // Without the port-edit right, paste, delete and the numbering dialog all do nothing and show
    // no message.
    rig.rights.portEdit = false;
    rig.table->grid().setCursor(1, 20);
    rig.table->copyBuffer().TP_RecV_N2Click({20});
    rig.table->copyBuffer().N4Click({5});
    EXPECT_EQ(rig.table->copyBuffer().TP_RecVAutoNum_N9Click(), nullptr);
    EXPECT_EQ(rig.cell(portType, 20), "");
    EXPECT_EQ(rig.cell(telNos, 5), "8001");
    EXPECT_TRUE(rig.ui.messages.isEmpty());
}
