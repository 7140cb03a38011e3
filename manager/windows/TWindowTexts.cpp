#include "TWindowTexts.h"

#include "TLanguage_Pack.h"

namespace WindowTexts {

QString text(Id id, const TLanguage_Pack* pack) {
    if (id < 0 || id >= Count) return {};
    return pack ? pack->str(kFirstKey + id) : TLanguage_Pack::nullStr();
}

} // namespace WindowTexts
