#pragma once
// The values of the numbering dialog (batch paste with automatic numbering). The dialog keeps them
// between uses; opening it for a row refills the ports and first numbers from that row.
#include <QString>
#include <QStringList>
#include <QVector>

struct TPortNumberingValues {
    enum RepeatAction { SkipAhead = 0, Stop = 1 };

    int PortStart = 1;                           // TeSpinEdit_PortStart, 1..3072
    int PortEnd = 1;                             // TeSpinEdit_PortEnd, 1..3072
    QString InitTelNos = QStringLiteral("8001"); // TeEdit_InitTelNos, must be an integer
    int AddValue = 1;                            // TeSpinEdit_AddValue, 1..1024
    int RepeatAction = SkipAhead;                // TeRadioGroup_RepeatAction
    bool TelNoAutocode = false;                  // TeCheckBox_TelNoAutocode
    QString StartNum_VPNLong;                    // TeSpinEdit_StartNum_VPNLong
    int VPNLong_StepValue = 1;                   // TeSpinEdit_VPNLong_StepValue, 1..1024
    QString SIPNAME_StartNum;                    // TeSpinEdit_SIPNAME_StartNum
    int SIPName_StepValue = 1;                   // TeSpinEdit_SIPName_StepValue, 1..1024

    // TeListView_Fields: one item per grid column from column 3 on, captioned with its header.
    static constexpr int kFirstFieldColumn = 3;
    QStringList fieldCaptions;
    QVector<bool> fieldChecked;

    void checkAll() { fieldChecked.fill(true); } // TeButton_Allselect
    void invertChecks() {                        // TeButton_DivertSelect
        for (bool& b : fieldChecked)
            b = !b;
    }
};
