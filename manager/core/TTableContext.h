#pragma once
// What every table needs from the workspace that owns it: the language strings, the user interface,
// the three edit rights, the library version pair, the program folder and the K2400 flag.
// The workspace owns all of these; tables only keep the pointers.
#include <QString>

class TLanguage_Pack;
class IUserInterface;

// The three edit rights of the logged-in role; every right is granted until a login says otherwise.
struct TEditRights {
    bool portEdit = true;
    bool safetyEdit = true;
    bool configEdit = true;
};

// Version_Old comes from sys.cfg when it is read; an accepted port edit or a row deletion sets
// Version_New to Version_Old + 1; writing sys.cfg stores Version_New and copies it to Version_Old.
struct TVersionPair {
    int Version_Old = 0;
    int Version_New = 0;
    void bump() { Version_New = Version_Old + 1; }
};

struct TTableContext {
    const TLanguage_Pack* lang = nullptr;
    IUserInterface* ui = nullptr;
    const TEditRights* rights = nullptr;
    TVersionPair* version = nullptr;
    QString programDir; // with a trailing "/"
    bool isK2400 = false;
};
