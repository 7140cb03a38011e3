#pragma once
// One row of the host-parameter dictionary. The row's texts live in the grid; the record keeps where
// the value goes in sys.cfg and, for a numbered list parameter, its choices.
#include <QString>
#include <QStringList>

struct TSysCFG_Record {
    int CommandID_1 = 0;
    QString ModeCode_2;
    QString ModeName_3;
    QString CommandCode_4;
    QString CommandName_5;
    QString DisplayType_6;
    QString DefaultValue_7;
    QString Value_8;
    QString Key;  // key in sys.cfg
    QString Node; // section in sys.cfg
    QString value;
    QStringList ComboList;
    bool isComboList = false; // display type "LIST" with data type "NUMBER": stored as a position
};
