#pragma once
// The port table's words: field names, column headers, port types and the item lists through
// which coded fields are shown as text. Rebuilt from the active language pack on every load.
#include "TTP_Port_Type.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TLanguage_Pack;

// Port-type codes: the index of a type in HostType_ListBox and Type_ListBox.
namespace TPType {
constexpr int Unknown = -1;
constexpr int None = 0;
constexpr int ALU = 1;
constexpr int AMU = 2;
constexpr int DTMF = 3;
constexpr int DTEL_1 = 4;
constexpr int LSTRUNK = 5;
constexpr int IVRA = 6;
constexpr int GSM1 = 7;
constexpr int PRID = 8;
constexpr int PRIB = 9;
constexpr int PRIS = 10;
constexpr int RADIOD = 11;
constexpr int RADIOB = 12;
constexpr int RADIOM = 13;
constexpr int SS1B = 14;
constexpr int SS1S = 15;
constexpr int SS1D = 16;
constexpr int MFC = 17;
constexpr int IPBD = 18;
constexpr int BRIL = 19;
constexpr int NETBRI = 20;
constexpr int SIPU = 21;
constexpr int SIPT = 22;
} // namespace TPType

class TPortVocabulary {
public:
    static constexpr int kColumnCount = 42;
    static constexpr int kPortCount = 3072;
    // The field ID each grid column carries, in column order.
    static const int kColumnFieldIDs[kColumnCount];

    TPortVocabulary();
    // Takes every string it needs from the pack; a null pack reads as "(Null)" throughout.
    void build(const TLanguage_Pack* lang);
    // Same, from a table of the 1001 strings (entry N is str_N).
    void build(const QStringList& langStrs);

    // str_N of the pack this vocabulary was built from.
    QString s(int n) const;
    // A pack string with its places "%1", "%2"... filled with `args` (TextFill::fill).
    QString fmt(int n, const QStringList& args) const;

    // The index of `text` in `list` ignoring letter case, as the list boxes look items up; -1 if absent.
    static int indexOf(const QStringList& list, const QString& text);
    // The type code of a shown type text (-1 when it is not a type).
    int typeCode(const QString& typeText) const { return indexOf(Type_ListBox, typeText); }
    // The column layout's column for a field ID, -1 when no column carries it.
    static int layoutColumn(int fieldID);

    // Field names by ID (0..52) and the 42 column headers.
    QStringList TPFieldNames;
    QStringList tpFields_ListBox;

    QStringList HostType_ListBox; // mnemonics written to the file
    QStringList Type_ListBox;     // texts shown in the grid
    QStringList TP_Callmode_ListBox;
    QStringList TP_CashMode_ListBox;
    QStringList TP_TrunkDirect_ListBox;
    QStringList TP_DSLTYPE_ListBox;
    QStringList ListBox_TP_RADIOB_SendMode;
    QStringList ListBox_TP_RADIOM_SendMode;
    QStringList ListBox_TP_RADIOM_ServiceType;
    QStringList TP_ForceInsert_ListBox;
    QStringList TP_ForceBreak_ListBox;
    QStringList ListBox_SS1S_ClockMode;
    QStringList ListBox_SubType;
    QStringList TP_PORTGAIN_ListBox;

    // The port-type chooser: "all ports", "undefined ports", then the types 1..22.
    QStringList portTypeFilterItems() const;

private:
    void buildFieldNames();
    void buildColumnHeaders();
    void buildTypeLists();
    void buildItemLists();

    QStringList m_str;
};
