#pragma once
// The numbering dialog of the port grid's batch paste: the port range, the first telephone number
// and its step, the clash strategy, the VPN long number and SIP authentication name series, and the
// list of columns that the paste writes.
#include "TPortNumberingValues.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TWorkspace;

class Form_TPRecordPaste : public QDialog {
    Q_OBJECT
public:
    Form_TPRecordPaste(TWorkspace& ws, QWidget* parent = nullptr);

    void applyLanguage();
    // Shows the values, lets the user change them, and takes them back on confirmation.
    bool run(TPortNumberingValues& values);
    void showValues(const TPortNumberingValues& values);
    void readValues(TPortNumberingValues& values) const;

private:
    QWidget* buildNumberingPage();
    QWidget* buildFieldsPage();
    QHBoxLayout* buildButtons();
    // Named as the fields of the numbering values, so tests and scripts can find them.
    void nameWidgets();
    // Takes the values unless the first number is no number.
    void confirm();

    TWorkspace& m_ws;
    QTabWidget* m_tabs;
    QLabel* m_labels[4];
    QSpinBox* TeSpinEdit_PortStart;
    QSpinBox* TeSpinEdit_PortEnd;
    QLineEdit* TeEdit_InitTelNos;
    QSpinBox* TeSpinEdit_AddValue;
    QGroupBox* TeRadioGroup_RepeatAction;
    QRadioButton* m_repeat[2];
    QCheckBox* TeCheckBox_TelNoAutocode;
    QLineEdit* TeSpinEdit_StartNum_VPNLong;
    QSpinBox* TeSpinEdit_VPNLong_StepValue;
    QLineEdit* TeSpinEdit_SIPNAME_StartNum;
    QSpinBox* TeSpinEdit_SIPName_StepValue;
    QListWidget* TeListView_Fields;
    QPushButton* TeButton_Allselect;
    QPushButton* TeButton_DivertSelect;
    QLabel* m_listHint;
    QGroupBox* m_series[2];
    QLabel* m_seriesStart[2];
    QLabel* m_seriesStep[2];
    QPushButton* Confirm_TeButton;
    QPushButton* Cancel_TeButton;
};
