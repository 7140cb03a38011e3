#pragma once
// What a table decides about its grid; the one generic grid view asks these questions and
// forwards the user's actions. Columns and rows are grid coordinates (row 0 is the header row).
#include "TCells.h"

#include <QString>
#include <QStringList>

enum class EditorKind {
    None,      // the cell offers no editor
    Text,      // plain text
    Password,  // text typed hidden
    Combo,     // a drop-down list of `items` (the text must be one of them)
    ComboEdit, // a drop-down list that also takes typed text
    Spin,      // a whole number between spinMin and spinMax
};

struct EditorSpec {
    EditorKind kind = EditorKind::Text;
    QStringList items;
    int spinMin = 0;
    int spinMax = 0;
    int maxLength = 0; // 0: no limit
};

struct ValidateResult {
    bool accept = true;
    QString message; // shown to the user when not empty (also on acceptance, as a notice)
    QString title;
};

class IGridRules {
public:
    virtual ~IGridRules() = default;
    // May the user start editing this cell? Row 0 (the header) never reaches the user as editable.
    virtual bool canEdit(int col, int row) { return row > 0 && col >= 0; }
    virtual EditorSpec editor(int /*col*/, int /*row*/) { return {}; }
    virtual bool isPasswordCell(int /*col*/, int /*row*/) { return false; }
    // End of an edit: may change `text`; a refusal keeps the editor open with the message.
    virtual ValidateResult validate(int /*col*/, int /*row*/, QString& /*text*/) { return {}; }
    // After an accepted text has been written into the cell.
    virtual void cellEdited(int /*col*/, int /*row*/) {}
    // Background colour; TColors::Default for the grid's own.
    virtual TColor cellColor(int /*col*/, int /*row*/) { return TColors::Default; }
    // A combo item was picked (before validation).
    virtual void comboPicked(int /*col*/, int /*row*/, int /*index*/, const QString& /*text*/) {}
    // The cursor moves between cells / rows; returning false from rowChanging keeps it where it is.
    virtual void cellChanging(int /*fromCol*/, int /*fromRow*/, int /*toCol*/, int /*toRow*/) {}
    virtual bool rowChanging(int /*fromRow*/, int /*toRow*/) { return true; }
};
